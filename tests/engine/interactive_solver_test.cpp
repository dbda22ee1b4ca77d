// The interactive solver: turns, play commands with their errors, take-back
// and the questions for the side on play, checked against the public solver.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "dds_oracle.h"
#include "kestrin/hand_notation.h"
#include "kestrin/interactive_solver.h"
#include "kestrin/play_commands.h"
#include "test_scale.h"

using namespace kestrin;

namespace {

// Spades AKQJ T987 65 432, hearts T987 2 AKQ J6543, diamonds 65 AKQJ T98
// 7432, clubs 432 AKQJ T9876 5 (North, East, South, West).
constexpr const char* fixedDeal =
    "N:AKQJ.T987.65.432 T987.2.AKQJ.AKQJ 65.AKQ.T98.T9876 432.J6543.7432.5";

// Parses a deal in PBN text through readPBNDeal; fixedDeal starts at North, so the hands come out
// in North, East, South, West order.
Hands readDeal(const char* text) {
    Hands hands{};
    std::istringstream in(text);
    hands.readPBNDeal(in);
    return hands;
}

// Hands are set and prepared before leader and trump are chosen, and reset comes last. The
// take-back test shows reset starting play from the leader set at that moment, so leader must be
// assigned before reset.
std::unique_ptr<InteractiveDDSolver> makeSolver(const Hands& deal, int leader, int trump) {
    auto solver = std::make_unique<InteractiveDDSolver>();
    solver->hands.hands = deal;
    solver->hands.prepare();
    solver->leader = leader;
    solver->trump = trump;
    solver->reset();
    return solver;
}

// The fixed deal, in NoTrump unless a trump is given.
std::unique_ptr<InteractiveDDSolver> fixedSolver(int leader, int trump = NoTrump) {
    return makeSolver(readDeal(fixedDeal), leader, trump);
}

// Renders the played cards as printPlayHistory writes them: cards separated by spaces and
// completed tricks by a bar, as in "HA H3 H7 H2|HK H4 H8 ST".
std::string historyText(const InteractiveDDSolver& solver) {
    std::ostringstream out;
    printPlayHistory(out, solver.history);
    return out.str();
}

// The message of the exception the commands throw; "" when none.
std::string commandError(InteractiveDDSolver& solver, const char* commands) {
    // Only parser_error is caught, so the error kinds checked later must reach here as that type.
    // Cards played before the failing command stay played, which callers check through the
    // history.
    try {
        solver.executeCommands(commands, false);
    } catch (const parser_error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// readCardOrX takes suit and rank in either order and either case, with "10" as the ten (three
// characters). A lone suit or "x" gives rank 0, a lone rank gives suit -1, and "7" is the deuce
// bit moved up five places. Reading stops after one card, so "SAK" and "hello" consume two
// characters and one; text that starts no card returns null.
TEST(PlayCommandGrammar, ReadsCardsInEitherOrder) {
    struct Case {
        const char* text;
        int suit;
        std::uint16_t rank;
        int consumed;  // -1: not a card
    };
    const Case cases[] = {
        {"HA", Hearts, rankAce, 2},   {"ah", Hearts, rankAce, 2},  {"s10", Spades, rankTen, 3},
        {"10s", Spades, rankTen, 3},  {"Hx", Hearts, 0, 2},        {"xH", Hearts, 0, 2},
        {"H", Hearts, 0, 1},          {"x", -1, 0, 1},             {"A", -1, rankAce, 1},
        {"7", -1, rankDeuce << 5, 1}, {"SAK", Spades, rankAce, 2}, {"hello", Hearts, 0, 1},
        {"1", 0, 0, -1},              {"u", 0, 0, -1},             {"ZZ", 0, 0, -1},
    };
    // The outputs start at values no case expects, so each case shows the function wrote them.
    for (const Case& c : cases) {
        std::uint16_t rank = 0xffff;
        int suit = 99;
        const char* end = readCardOrX(c.text, rank, suit);
        if (c.consumed < 0) {
            EXPECT_EQ(end, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
        EXPECT_EQ(suit, c.suit) << c.text;
        EXPECT_EQ(rank, c.rank) << c.text;
    }
}

// On 'S' nothing is read and both cursor and rank are untouched; on 'x' the cursor moves one place
// and the rank becomes 0.
TEST(PlayCommandGrammar, RankOrXLeavesCursorWhenNothingFits) {
    const char* text = "Sx";
    const char* cursor = text;
    std::uint16_t rank = 7;
    EXPECT_FALSE(readRankOrX(cursor, rank));
    EXPECT_EQ(cursor, text);
    EXPECT_EQ(rank, 7);
    ++cursor;
    EXPECT_TRUE(readRankOrX(cursor, rank));
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(cursor, text + 2);
}

// Bit 0x1 is in masks 0 and 1, so its owner is ambiguous and -1 comes back, just as for a bit no
// mask holds.
TEST(PlayCommandGrammar, OwnerOfCardNeedsExactlyOneMask) {
    const std::uint16_t masks[4] = {0x1, 0x3, 0x4, 0x10};
    EXPECT_EQ(ownerOfCard(masks, 0x4), 2);
    EXPECT_EQ(ownerOfCard(masks, 0x10), 3);
    EXPECT_EQ(ownerOfCard(masks, 0x1), -1);  // two masks hold it
    EXPECT_EQ(ownerOfCard(masks, 0x8), -1);  // none holds it
}

// East leads, then South, West and North follow clockwise; after H2 HA H3 H7 the ace has won, so
// South leads next.
TEST(InteractiveSolver, TurnsFollowLeaderAndTrickWinner) {
    auto solver = fixedSolver(East);
    EXPECT_EQ(solver->whoseTurn(), East);
    solver->executeCommands("H2", false);
    EXPECT_EQ(solver->whoseTurn(), South);
    EXPECT_EQ(solver->lastPlayer(), East);
    solver->executeCommands("HA H3", false);
    EXPECT_EQ(solver->whoseTurn(), North);
    solver->executeCommands("H7", false);
    EXPECT_EQ(solver->whoseTurn(), South);  // the ace won
    // A ruff wins in a suit contract: East is void in hearts.
    auto spades = fixedSolver(South, Spades);
    // South's ace wins the first trick; in the second, East, void in hearts, ruffs HK with S7 and
    // so leads the third.
    spades->executeCommands("HA H3 H7 H2 HK H4 H8 S7", false);
    EXPECT_EQ(spades->whoseTurn(), East);
    std::uint8_t won[4];
    // tricksTaken fills one count per seat, indexed by seat.
    spades->tricksTaken(won);
    EXPECT_EQ(won[South], 1);
    EXPECT_EQ(won[East], 1);
    EXPECT_EQ(won[North] + won[West], 0);
}

TEST(InteractiveSolver, CardOfTheWrongPlayerStopsTheCommands) {
    auto solver = fixedSolver(East);
    // After East's H2 it is South's turn, and the spade three is West's; the command fails, H2
    // stays played and South is still on turn.
    EXPECT_EQ(commandError(*solver, "H2 S3"), "Error in \"S3\": can't play chosen card");
    EXPECT_EQ(historyText(*solver), "H2");
    EXPECT_EQ(solver->whoseTurn(), South);
}

TEST(InteractiveSolver, ShortCardForms) {
    struct Case {
        int leader;
        const char* commands;
        const char* history;  // "" with error set: refused
        const char* error;
    };
    // With the second argument false, a card must belong to the player on turn. "x" in the suit
    // led gives North's C2 from his 4 3 2 of clubs. After seven cards East is void in hearts, and
    // T fits only his spade ten, while K fits both his diamond and club kings. SK is North's, so
    // East cannot play it.
    const Case cases[] = {
        // East holds four suits: a lone x names none of them.
        {East, "x", "", "Error in \"x\": can't play chosen card"},
        {East, "Hx", "H2", ""},
        {East, "xH", "H2", ""},
        {East, "H", "H2", ""},
        {East, "h", "H2", ""},
        // East holds two aces; North and South one each.
        {East, "A", "", "Error in \"A\": can't play chosen card"},
        {North, "A", "SA", ""},
        {South, "A", "HA", ""},
        // Inside a trick a rank alone follows the suit led...
        {East, "H2 A", "H2 HA", ""},
        {West, "C5 A", "", "Error in \"A\": can't play chosen card"},
        {West, "C5 x", "C5 C2", ""},
        // ...and a void player's rank must fit one suit only.
        {South, "HA H3 H7 H2 HK H4 H8 T", "HA H3 H7 H2|HK H4 H8 ST", ""},
        {South, "HA H3 H7 H2 HK H4 H8 K", "", "Error in \"K\": can't play chosen card"},
        // A card with its suit given is played even when it revokes.
        {East, "H2 D8", "H2 D8", ""},
        {East, "SK", "", "Error in \"SK\": can't play chosen card"},
    };
    // Each case starts from a fresh solver; the history is compared only when no error is
    // expected.
    for (const Case& c : cases) {
        auto solver = fixedSolver(c.leader);
        const std::string error = commandError(*solver, c.commands);
        EXPECT_EQ(error, c.error) << c.commands;
        if (!*c.error) {
            EXPECT_EQ(historyText(*solver), c.history) << c.commands;
        }
    }
}

TEST(InteractiveSolver, AnyPlayerMayLeadAnyCard) {
    auto solver = fixedSolver(East);
    // With the second argument true, North's spade ace is accepted while East is on lead, and the
    // turn passes to the player after the card's holder, here East.
    solver->executeCommands("SA", true);  // North's card, although East leads
    EXPECT_EQ(solver->whoseTurn(), East);
    // Inside the trick the player on turn's cards decide the suit.
    solver->executeCommands("x", true);
    // East follows with S7, the lowest of his T 9 8 7 of spades.
    EXPECT_EQ(historyText(*solver), "SA S7");
}

TEST(InteractiveSolver, TakeBackCommands) {
    // In NoTrump, South's ace wins the trick H2 HA H3 H7 and his king wins the next, East
    // discarding S7. South then leads HQ and West follows with H5.
    const char* tenCards = "H2 HA H3 H7 HK H4 H8 S7 HQ H5";
    struct Case {
        int played;  // cards of tenCards played first
        const char* commands;
        int left;    // history length afterwards
    };
    // From the cases: u takes back one card and ua takes back all. ut goes back to the start of
    // the current trick, or takes the whole last trick when already at a trick start (8 to 4).
    // Upper and lower case act alike. uq and uxyz leave all ten cards, and "u H3" takes H3 back
    // and plays it again.
    const Case cases[] = {
        {0, "u", 0},   {0, "ut", 0}, {0, "ua", 0},  {10, "ua", 0},  {10, "UA", 0},
        {10, "u", 9},  {10, "U u", 8}, {6, "ut", 4}, {8, "ut", 4},   {8, "uT ut", 0},
        {5, "ut", 4},  {10, "uq", 10}, {10, "uxyz", 10}, {3, "u H3", 3},
    };
    for (const Case& c : cases) {
        auto solver = fixedSolver(East);
        std::istringstream cards(tenCards);
        std::string card;
        // Plays the first c.played cards one command at a time; the stream test stops early if
        // tenCards runs short.
        for (int i = 0; i < c.played && cards >> card; ++i) solver->executeCommands(card.c_str(), false);
        ASSERT_EQ(solver->history.size(), static_cast<std::size_t>(c.played));
        solver->executeCommands(c.commands, false);
        EXPECT_EQ(solver->history.size(), static_cast<std::size_t>(c.left))
            << c.played << " then " << c.commands;
    }
}

// Positions count from 1 within the failing word: in "uaX" the X is at 3, and in "hello" the h
// reads as hearts and the e is at 2. A word that starts no command gives "unrecognized command".
TEST(InteractiveSolver, CommandErrorTexts) {
    struct Case {
        const char* commands;
        const char* error;
        std::size_t played;  // cards that stay played
    };
    const Case cases[] = {
        {"H2 uaX", "Error in \"uaX\" at position 3: unexpected character \"X\"", 1},
        {"utt", "Error in \"utt\" at position 3: unexpected character \"t\"", 0},
        {"hello", "Error in \"hello\" at position 2: unexpected character \"e\"", 0},
        {"ZZ", "Error in \"ZZ\": unrecognized command", 0},
        {"H2 1", "Error in \"1\": unrecognized command", 1},
        {"SAK", "Error in \"SAK\" at position 3: unexpected character \"K\"", 0},
        {"H2 HAx", "Error in \"HAx\" at position 3: unexpected character \"x\"", 1},
    };
    for (const Case& c : cases) {
        auto solver = fixedSolver(East);
        EXPECT_EQ(commandError(*solver, c.commands), c.error) << c.commands;
        EXPECT_EQ(solver->history.size(), c.played) << c.commands;
    }
    // The exceptions are of the notation error family with their own kinds.
    auto solver = fixedSolver(East);
    // The texts from the cases, now checked for their exception types.
    EXPECT_THROW(solver->executeCommands("uaX", false), unexpected_character);
    EXPECT_THROW(solver->executeCommands("ZZ", false), parser_error_msg);
    // SA is North's card while East is on lead, so with false it is refused.
    EXPECT_THROW(solver->executeCommands("SA", false), cant_play_card);
}

// After ten cards cardsLeft is 52 - 10 = 42; ua must return remaining, suitLengthKey and cardsLeft
// to their first values and leave East on lead.
TEST(InteractiveSolver, TakingBackRestoresThePositionBitForBit) {
    auto solver = fixedSolver(East);
    const CardSet remaining = solver->remaining;
    const std::uint64_t key = solver->suitLengthKey;
    solver->executeCommands("H2 HA H3 H7 HK H4 H8 S7 HQ H5", false);
    EXPECT_EQ(solver->cardsLeft, 42);
    EXPECT_NE(solver->remaining, remaining);
    solver->executeCommands("ua", false);
    EXPECT_EQ(solver->remaining, remaining);
    EXPECT_EQ(solver->suitLengthKey, key);
    EXPECT_EQ(solver->cardsLeft, 52);
    EXPECT_EQ(solver->whoseTurn(), East);  // same leader after ua

    solver->executeCommands("H2 HA", false);
    // A new leader takes effect only through reset, which also clears the history and restores the
    // full position.
    solver->leader = West;
    solver->reset();
    EXPECT_TRUE(solver->history.empty());
    EXPECT_EQ(solver->remaining, remaining);
    EXPECT_EQ(solver->suitLengthKey, key);
    EXPECT_EQ(solver->whoseTurn(), West);

    // undoCards(0) succeeds with nothing to do, and with nothing played, single-card and trick
    // take-back return false. Asked for three after two plays, undoCards takes both back but still
    // returns false.
    EXPECT_TRUE(solver->undoCards(0));
    EXPECT_FALSE(solver->undoCard());
    EXPECT_FALSE(solver->undoTrick());
    solver->executeCommands("H3 H7", false);
    EXPECT_FALSE(solver->undoCards(3));  // ran out after two
    EXPECT_TRUE(solver->history.empty());
}

TEST(InteractiveSolver, PlayableCardsAndGroups) {
    auto solver = fixedSolver(East);
    // South must follow East's H2, and his only hearts are A K Q.
    solver->executeCommands("H2", false);
    // South follows in hearts and has nothing else to play.
    EXPECT_EQ(solver->playableCards(Hearts), rankAce | rankKing | rankQueen);
    EXPECT_EQ(solver->playableCards(Spades), 0);
    // A K Q of hearts are one group: no other hand holds a heart between.
    const Move group = solver->equivalentGroup(Hearts, rankKing);
    EXPECT_EQ(group.card, rankQueen);
    EXPECT_EQ(group.group, rankAce | rankKing | rankQueen);
    EXPECT_EQ(group.suit, Hearts);
    // West's J 6 5 4 3 of hearts: the deuce played to this trick still wins
    // nothing, North's T 9 8 7 split the jack from the rest.
    const Move low = solver->equivalentGroup(Hearts, rankBitOf(1));
    // rankBitOf counts up from the deuce, so bits 1 to 4 are West's 3 4 5 6 of hearts, while the
    // jack stands alone.
    EXPECT_EQ(low.group, rankBitOf(1) | rankBitOf(2) | rankBitOf(3) | rankBitOf(4));
    const Move jack = solver->equivalentGroup(Hearts, rankJack);
    EXPECT_EQ(jack.group, rankJack);
    // The card winning the trick separates North's ace from his queen.
    Hands small{};
    small[North] = suitSet(Spades, rankAce | rankQueen);
    small[East] = suitSet(Spades, rankKing | rankBitOf(0));
    small[South] = suitSet(Spades, rankBitOf(1) | rankBitOf(2));
    small[West] = suitSet(Spades, rankBitOf(3) | rankBitOf(4));
    auto split = makeSolver(small, East, NoTrump);
    // East leads SK and South and West each play a spade; North holds A Q with the trick-winning
    // king between them.
    split->executeCommands("SK x x", false);
    EXPECT_EQ(split->equivalentGroup(Spades, rankQueen).group, rankQueen);
    EXPECT_EQ(split->equivalentGroup(Spades, rankAce).group, rankAce);
    // North's ace wins this trick, and his queen then tops the small spades left to the others:
    // value 2.
    const Move ace = split->bestMove();
    EXPECT_EQ(ace.card, rankAce);
    EXPECT_EQ(ace.value, 2);
    // At a trick start a player plays any suit.
    auto start = fixedSolver(East);
    // At a trick start East may play any suit, so all his spades T 9 8 7 show; rankBitOf(5) is the
    // seven.
    EXPECT_EQ(start->playableCards(Spades), rankTen | rankBitOf(7) | rankBitOf(6) | rankBitOf(5));
}

TEST(InteractiveSolver, NoCardsLeftMeansNoTricksAndNoSearch) {
    auto solver = fixedSolver(South);
    // Best leads, then the lowest playable card of the first suit that has one.
    for (int i = 0; i < 52; ++i) {
        if (solver->history.size() % 4 == 0) {
            const Move m = solver->bestMove();
            solver->playUnchecked(m.suit, m.card);
        } else {
            // The list only marks that a card was played; setting end one past the first move
            // makes it non-empty.
            RootMoveList list;
            const int p = solver->whoseTurn();
            for (int s = 0; s < 4 && list.empty(); ++s) {
                std::uint16_t cards = solver->playableCards(s);
                if (cards) {
                    solver->playUnchecked(static_cast<std::uint8_t>(s), lowestRank(cards));
                    list.end = list.moves + 1;
                }
            }
            ASSERT_FALSE(list.empty()) << "player " << p << " card " << i;
        }
    }
    // With no cards left there are no tricks to take: canTake holds only for zero, bestMove has an
    // empty group, all 13 tricks are counted, and even "x" is refused.
    EXPECT_EQ(solver->cardsLeft, 0);
    EXPECT_EQ(solver->tricks(), 0);
    EXPECT_TRUE(solver->canTake(0));
    EXPECT_FALSE(solver->canTake(1));
    EXPECT_EQ(solver->bestMove().group, 0);
    std::uint8_t won[4];
    solver->tricksTaken(won);
    EXPECT_EQ(won[0] + won[1] + won[2] + won[3], 13);
    EXPECT_EQ(commandError(*solver, "x"), "Error in \"x\": can't play chosen card");
}

TEST(InteractiveSolver, QuestionsAgreeWithPublicSolver) {
    // The fixed seed keeps the deals the same on every run; trump cycles through all five strains
    // and the leader through the four seats.
    std::mt19937_64 rng(20261215);
    const int deals = testing_support::scaled(12);
    for (int d = 0; d < deals; ++d) {
        const Hands deal = randomDeal(rng);
        const int trump = d % 5;
        auto solver = makeSolver(deal, d & 3, trump);
        // A random legal play of 0 to 30 cards.
        const int cards = static_cast<int>(rng() % 31);
        for (int i = 0; i < cards; ++i) {
            std::uint16_t playable[4];
            int total = 0;
            for (int s = 0; s < 4; ++s) total += suitLength(playable[s] = solver->playableCards(s));
            int pick = static_cast<int>(rng() % static_cast<unsigned>(total));
            for (int s = 0; s < 4; ++s) {
                for (std::uint16_t m = playable[s]; m; m &= m - 1) {
                    if (pick-- == 0) solver->playUnchecked(static_cast<std::uint8_t>(s), lowestRank(m));
                }
            }
        }
        // The oracle gets the deal, strain and unplayed cards. The current trick is the history
        // past the last multiple of four, so with 7 cards played it is cards 4 to 6, and a trick
        // in progress was led by the holder of its first card.
        oracle::Position pos;
        pos.deal = deal;
        pos.strain = trump;
        pos.remaining = solver->remaining;
        const std::size_t n = solver->history.size();
        pos.trick.assign(solver->history.begin() + static_cast<long>(n & ~std::size_t{3}), solver->history.end());
        pos.leader = pos.trick.empty() ? solver->whoseTurn()
                                       : solver->holderOf(pos.trick[0].suit, pos.trick[0].rank);
        ASSERT_EQ(pos.toPlay(), solver->whoseTurn());
        const auto scores = oracle::cardScores(pos);
        ASSERT_FALSE(scores.empty());
        int best = 0;
        // The best card score is the number of tricks the side on play can take.
        for (const auto& kv : scores) best = std::max(best, kv.second);

        std::ostringstream where;
        where << "deal " << d << " N:";
        for (int h = 0; h < 4; ++h) writeHand(where, deal[h]) << ' ';
        where << "trump " << trump
              << " after " << historyText(*solver);
        // tricks and canTake must agree with it exactly: the best count is reachable, one more is
        // not.
        EXPECT_EQ(solver->tricks(), best) << where.str();
        EXPECT_TRUE(solver->canTake(static_cast<std::int8_t>(best))) << where.str();
        EXPECT_FALSE(solver->canTake(static_cast<std::int8_t>(best + 1))) << where.str();
        // The chosen move must be a legal card, score the best, and carry that count as its value.
        const Move move = solver->bestMove();
        EXPECT_EQ(move.value, best) << where.str();
        const auto it = scores.find(packCard(move.suit, move.card));
        ASSERT_NE(it, scores.end()) << where.str();  // a legal card
        EXPECT_EQ(it->second, best) << where.str();
        // The position is left as it was.
        EXPECT_EQ(solver->remaining, pos.remaining) << where.str();
        EXPECT_EQ(solver->history.size(), n) << where.str();
    }
}

TEST(InteractiveSolver, TricksTableMatchesTricksForEachDeclarer) {
    std::mt19937_64 rng(7);
    const Hands deal = randomDeal(rng);
    auto solver = makeSolver(deal, East, NoTrump);
    // tricksTable fills one word per strain with a byte for each declarer at 8 × declarer bits.
    // That byte is 13 minus what the opening leader's side takes, the leader being
    // nextPlayer(declarer). It returns true at the start of the deal.
    std::uint32_t table[strainCount];
    EXPECT_TRUE(solver->tricksTable(table));
    for (int strain = 0; strain < strainCount; ++strain) {
        for (int declarer = 0; declarer < 4; ++declarer) {
            auto asked = makeSolver(deal, nextPlayer(declarer), strain);
            const int leaderSide = asked->tricks();
            EXPECT_EQ(static_cast<int>(table[strain] >> (8 * declarer) & 0xff), 13 - leaderSide)
                << "strain " << strain << " declarer " << declarer;
        }
    }
    // Inside a trick each word is the tricks of the side on play.
    const Move lead = solver->bestMove();
    solver->playUnchecked(lead.suit, lead.card);
    EXPECT_FALSE(solver->tricksTable(table));
    EXPECT_EQ(static_cast<int>(table[NoTrump]), solver->tricks());
}

TEST(InteractiveSolver, WritesTrickAndAnalysis) {
    auto solver = fixedSolver(East);
    solver->executeCommands("H2 HA", false);
    std::ostringstream trick;
    // South's played ace no longer shows among his hearts, which read KQ.
    solver->writeCurrentTrick(trick);
    // East's and South's cards of the trick in their rows, no values.
    EXPECT_EQ(trick.str(),
              "         AKQJ\n"
              "         T987\n"
              "         65\n"
              "         432\n"
              "432               T987\n"
              "J6543             -\n"
              "7432           H2 AKQJ\n"
              "5          HA     AKQJ\n"
              "         65\n"
              "         KQ\n"
              "         T98\n"
              "         T9876\n");
    // West must follow in hearts: his hearts get values and push the
    // diagram to the right.
    std::ostringstream analysis;
    // Like writeCurrentTrick, writeAnalysis plays no card: the history still holds two cards
    // afterwards.
    solver->writeAnalysis(analysis);
    EXPECT_EQ(analysis.str(),
              "                    AKQJ\n"
              "                    T987\n"
              "                    65\n"
              "                    432\n"
              "           432               T987\n"
              "5 6 6 6 6  J6543             -\n"
              "           7432           H2 AKQJ\n"
              "           5          HA     AKQJ\n"
              "                    65\n"
              "                    KQ\n"
              "                    T98\n"
              "                    T9876\n");
    EXPECT_EQ(solver->history.size(), 2u);
}
