// Small case tables for the engine's parts: prepared hands, grouping, the
// transposition table, quick tricks, solver state and the operations' edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>
#include <sstream>

#include "kestrin/dd_solver.h"
#include "kestrin/hand_notation.h"
#include "kestrin/parser_error.h"
#include "kestrin/quick_tricks.h"
#include "kestrin/suit_tables.h"
#include "later_tricks_by_strain.h"
#include "test_scale.h"
#include "hand_text.h"

using namespace kestrin;

namespace {

using testing_support::hand;
// Ranks of one suit from letters, e.g. "AKQ".
std::uint16_t ranks(const char* text) {
    std::uint16_t m = 0;
    for (; *text; ++text) m |= rankBitFromChar(*text);
    return m;
}

PreparedHands& prepared(const char* n, const char* e, const char* s, const char* w) {
    static auto hands = std::make_unique<PreparedHands>();
    hands->hands[North] = hand(n);
    hands->hands[East] = hand(e);
    hands->hands[South] = hand(s);
    hands->hands[West] = hand(w);
    hands->prepare();
    return *hands;
}

TEST(PreparedHands, NormalForms) {
    // Spades all North's: any subset of size n maps to North's top n cards.
    PreparedHands& h = prepared("AKQJT98765432...", "-.AKQJT98765432..", "..AKQJT98765432.", "...AKQJT98765432");
    EXPECT_EQ(h.relativeRanks(Spades, ranks("752")), ranks("AKQ"));
    EXPECT_EQ(h.relativeRanks(Spades, ranks("T")), ranks("A"));
    EXPECT_EQ(h.relativeRanks(Spades, 0), 0);
    EXPECT_EQ(h.sideCards[North], h.hands[North] | h.hands[South]);
    EXPECT_EQ(h.sideCards[West], h.hands[East] | h.hands[West]);

    // Alternating owners N A, E K, N Q, E J, N T, E 9: each card becomes the
    // highest of its owner's below the card above it.
    PreparedHands& g = prepared("AQT.-.-.-", "KJ9.-.-.-", "-.-.-.-", "-.-.-.-");
    EXPECT_EQ(g.relativeRanks(Spades, ranks("AQJ")), ranks("AQJ"));
    EXPECT_EQ(g.relativeRanks(Spades, ranks("QT9")), ranks("AQJ"));
    EXPECT_EQ(g.relativeRanks(Spades, ranks("QJ")), ranks("AK"));
    EXPECT_EQ(g.relativeRanks(Spades, ranks("T9")), ranks("AK"));
}

TEST(PreparedHands, CashRecords) {
    struct Case {
        const char* name;
        const char *n, *e, *s, *w;
        int leader;
        std::uint16_t holding;  // spades left
        int tricks, rounds, endHand;
        std::uint16_t relevant;
        int score;
    };
    const Case cases[] = {
        {"AKQ opposite 2, North leads", "AKQ...", "-...", "2...", "-...", North, ranks("AKQ2"), 3, 3, North,
         ranks("A"), 0},
        {"AKQ opposite 2, South leads", "AKQ...", "-...", "2...", "-...", South, ranks("AKQ2"), 3, 3, North,
         0xffff, 0},
        {"blocked AK opposite QJ3, North leads", "AK...", "54...", "QJ3...", "76...", North, ranks("AKQJ76543"),
         2, 2, North, ranks("AK"), 0},
        {"blocked AK opposite QJ3, South leads", "AK...", "54...", "QJ3...", "76...", South, ranks("AKQJ76543"),
         2, 2, North, ranks("AK"), 0},
        {"opponent holds the top", "KQ...", "A...", "2...", "3...", North, ranks("AKQ32"), 0, 0, North, 0, 0},
    };
    for (const Case& c : cases) {
        PreparedHands& h = prepared(c.n, c.e, c.s, c.w);
        const QuickTrickRecord& r = h.cashRecords(c.leader, Spades, c.holding);
        EXPECT_EQ(r.tricks, c.tricks) << c.name;
        EXPECT_EQ(r.rounds, c.rounds) << c.name;
        EXPECT_EQ(r.endHand, c.endHand) << c.name;
        if (c.relevant != 0xffff) {
            EXPECT_EQ(r.relevant, c.relevant) << c.name;
        }
        EXPECT_EQ(r.score, c.score) << c.name;
    }
    // roundLimited: empty for 0 rounds, everything from the longest holding on.
    PreparedHands& h = prepared("AKQ...", "JT9...", "2...", "876...");
    const std::uint16_t all = ranks("AKQJT98762");
    EXPECT_EQ(h.roundLimited(Spades, all, 0), 0);
    EXPECT_EQ(h.roundLimited(Spades, all, 1), ranks("AJ82"));
    for (int k = 3; k <= 12; ++k) EXPECT_EQ(h.roundLimited(Spades, all, k), all) << k;
}

TEST(PreparedHands, ReadHandsReadsTheNextWordIntoAnEmptySeat) {
    // As the plain deal reader: a hand without cards leaves North empty, and
    // the next word is North's.
    auto h = std::make_unique<PreparedHands>();
    std::istringstream empty("-.-.-.- AKQJT98765432... .AKQJT98765432.. ..AKQJT98765432.");
    h->readHands(empty, "NESW", true, false);
    EXPECT_FALSE(empty.fail());
    Hands plain{};
    std::istringstream same("-.-.-.- AKQJT98765432... .AKQJT98765432.. ..AKQJT98765432.");
    plain.readHands(same, "NESW", true, false);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(h->hands[p], plain[p]) << p;
    EXPECT_EQ(h->hands[North], hand("AKQJT98765432..."));
    EXPECT_EQ(h->sideCards[North], hand("AKQJT98765432..AKQJT98765432."));

    // Only empty hands: the reader meets the end of the input and says so.
    std::istringstream voids("... ... ...");
    EXPECT_THROW(h->readHands(voids, "NESW", true, false), kestrin::unexpected_end);

    std::istringstream full("AKQJT98765432... .AKQJT98765432.. ..AKQJT98765432.");
    full >> *h;
    EXPECT_FALSE(full.fail());
    EXPECT_EQ(h->hands[West], hand("...AKQJT98765432"));
    EXPECT_EQ(h->sideCards[North], hand("AKQJT98765432..AKQJT98765432."));
}

TEST(MoveGroups, Grouping) {
    struct Case {
        const char* name;
        const char* playable;
        const char* others;
        std::vector<std::pair<const char*, const char*>> groups;  // card, group
    };
    const std::vector<Case> cases = {
        {"touching honours", "AKQ", "J2", {{"Q", "AKQ"}}},
        {"split by the king", "AQ", "K", {{"Q", "Q"}, {"A", "A"}}},
        {"played card does not split", "97", "AKQ", {{"7", "97"}}},
        {"every card split", "A53", "K4", {{"3", "3"}, {"5", "5"}, {"A", "A"}}},
    };
    for (const Case& c : cases) {
        Move moves[13];
        Move* end = moves;
        std::uint16_t playable = ranks(c.playable);
        appendSuitMoves(Hearts, &end, &playable, ranks(c.others));
        EXPECT_EQ(playable, 0) << c.name;
        ASSERT_EQ(static_cast<std::size_t>(end - moves), c.groups.size()) << c.name;
        for (std::size_t i = 0; i < c.groups.size(); ++i) {
            EXPECT_EQ(moves[i].card, ranks(c.groups[i].first)) << c.name;
            EXPECT_EQ(moves[i].group, ranks(c.groups[i].second)) << c.name;
            EXPECT_EQ(moves[i].suit, Hearts) << c.name;
        }
    }
    // Lowest of each suit first, then the rest suit by suit.
    SearchMove out[13];
    SearchMove* cursor = out;
    std::uint16_t playable[4] = {ranks("4"), 0, ranks("53"), ranks("K2")};
    const std::uint16_t others[4] = {ranks("3"), 0, ranks("4"), ranks("Q")};
    appendMoveGroups(&cursor, playable, others, Hearts, Spades, Clubs);
    const std::pair<int, const char*> expected[] = {{Hearts, "3"}, {Spades, "2"}, {Clubs, "4"}, {Hearts, "5"},
                                                    {Spades, "K"}};
    ASSERT_EQ(cursor - out, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i].suit, expected[i].first) << i;
        EXPECT_EQ(out[i].card, ranks(expected[i].second)) << i;
    }
}

TEST(MoveGroups, BuildSuitMovesOrderAndRemaining) {
    auto solver = std::make_unique<DDSolver>();
    solver->hands.hands[North] = hand("A.K.Q.J");
    solver->hands.prepare();
    solver->setPosition(hand("A.K..J"));  // the diamond queen is gone
    RootMoveList list;
    CardSet playable = hand("A.K.Q.J");
    solver->buildSuitMoves<Hearts>(list, playable, 0);
    EXPECT_EQ(playable, hand("A.K..J"));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.moves[0].suit, Hearts);
    EXPECT_EQ(list.moves[1].suit, Spades);
    EXPECT_EQ(list.moves[2].suit, Clubs);
}

TEST(TranspositionTable, StoreAndLookup) {
    TranspositionTable table;
    const auto b = table.findOrInsert(0x1234);
    EXPECT_EQ(table.bucket(b).bestSuit, TTBucket::noSuit);
    CardSet relevant = 0;
    EXPECT_EQ(table.lookup(b, hand(".AK7.."), 3, &relevant), -1);
    EXPECT_EQ(relevant, 0u);

    CardSet pattern = hand(".AK7..");
    table.storeLower(b, pattern, 32, hand(".AKQJ.."), 5);  // hearts A K decide
    EXPECT_EQ(pattern, hand(".AK.."));
    EXPECT_EQ(table.entryAt(b, 0).upper, 8);
    struct Case {
        const char* position;
        int target;
        int expected;
    };
    const Case cases[] = {{".AK7..", 5, 5}, {".AK7..", 1, 5}, {".AK7.K.2", 4, 5}, {".AQ7..", 5, -1},
                          {".AK7..", 6, -1}};
    for (const Case& c : cases) {
        CardSet r = 0;
        EXPECT_EQ(table.lookup(b, hand(c.position), static_cast<std::int8_t>(c.target), &r), c.expected)
            << c.position << " " << c.target;
        if (c.expected >= 0) {
            EXPECT_EQ(r, hand(".AK..")) << c.position;
        }
    }

    CardSet any = 0;
    table.storeUpper(b, any, 0, 3);  // empty pattern: matches everything
    EXPECT_EQ(table.entryAt(b, 0).lower, 0);
    CardSet r = 0;
    EXPECT_EQ(table.lookup(b, hand("2.3.4.5"), 4, &r), 3);
    EXPECT_EQ(table.lookup(b, hand("2.3.4.5"), 3, &r), -1);
    // A hit on the older entry (the newer one matches but does not decide
    // target 3) moves it to the newest end.
    EXPECT_EQ(table.lookup(b, hand(".AK7.."), 3, &r), 5);
    EXPECT_EQ(table.entryAt(b, 0).lower, 5);
    EXPECT_EQ(table.entryAt(b, 1).upper, 3);
    // An entry with lower 2 and upper 4 decides neither 3 nor 4.
    const auto c = table.findOrInsert(0x99);
    CardSet p = 0;
    table.storeUpper(c, p, 0, 4);
    EXPECT_EQ(table.lookup(c, 0, 5, &r), 4);
    EXPECT_EQ(table.lookup(c, 0, 4, &r), -1);

    // Purge drops keys of at most the bound's cards.
    table.findOrInsert(0xdddd);  // 4 x 13 = 52 cards
    table.purge(12);
    EXPECT_EQ(table.keyCount(), 2u);  // 0x1234 (10 cards) and 0x99 (18) fall
}

TEST(TranspositionTable, ClearForgetsEveryKey) {
    // Enough keys to grow the index several times, over several clears.
    constexpr int keys = 300;
    TranspositionTable table;
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < keys; ++k) {
            const std::uint64_t key = 0x1111 + static_cast<std::uint64_t>(round % 2 ? keys - k : k) * 0x10000;
            const auto b = table.findOrInsert(key);
            ASSERT_EQ(table.bucket(b).bestSuit, TTBucket::noSuit) << "round " << round << " key " << key;
            CardSet r = 0;
            ASSERT_EQ(table.lookup(b, hand("A.K.Q.J"), 1, &r), -1) << "round " << round << " key " << key;
            CardSet pattern = 0;
            table.storeUpper(b, pattern, 0, 0);
            table.bucket(b).bestSuit = 2;
            ASSERT_EQ(table.findOrInsert(key), b);
        }
        EXPECT_EQ(table.keyCount(), static_cast<std::size_t>(keys));
        EXPECT_EQ(table.entryCount(), static_cast<std::size_t>(keys));
        table.clear();
        EXPECT_EQ(table.keyCount(), 0u);
        EXPECT_EQ(table.entryCount(), 0u);
    }
}

// The checking build keeps assertions on: a bound past the four packed bits
// is caught where it is stored, not read back as another number.
TEST(TranspositionTableDeathTest, BoundPastThePackedBitsIsCaught) {
#ifdef KESTRIN_CHECKING_BUILD
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TranspositionTable table;
    const auto b = table.findOrInsert(0x5555);
    CardSet pattern = suitSet(0, rankAce);
    EXPECT_DEATH(table.storeUpper(b, pattern, pattern, 16), "Assertion");
#else
    GTEST_SKIP() << "assertions are checked in the sanitizer build";
#endif
}

TEST(TranspositionTable, BlocksKeepTheirEntriesWhenTheyMove) {
    // Two keys stored alternately: each full block moves to the pool's end.
    TranspositionTable table;
    const auto a = table.findOrInsert(0x4444);
    const auto b = table.findOrInsert(0x3333);
    constexpr int stores = 40;
    for (int i = 0; i < stores; ++i) {
        CardSet pa = suitSet(i % 4, rankAce), pb = suitSet(i % 4, rankKing);
        table.storeLower(a, pa, 52, pa, static_cast<std::int8_t>(i % 14));
        table.storeUpper(b, pb, pb, static_cast<std::int8_t>(13 - i % 14));
    }
    for (int i = 0; i < stores; ++i) {
        const TTEntry ea = table.entryAt(a, stores - 1 - i), eb = table.entryAt(b, stores - 1 - i);
        EXPECT_EQ(ea.pattern, suitSet(i % 4, rankAce)) << i;
        EXPECT_EQ(ea.widened, suitSet(i % 4, rankAce)) << i;
        EXPECT_EQ(ea.lower, i % 14) << i;
        EXPECT_EQ(ea.upper, 13) << i;
        EXPECT_EQ(eb.pattern, suitSet(i % 4, rankKing)) << i;
        EXPECT_EQ(eb.widened, suitSet(i % 4, rankKing | rankAce)) << i;
        EXPECT_EQ(eb.lower, 0) << i;
        EXPECT_EQ(eb.upper, 13 - i % 14) << i;
    }
}

TEST(TranspositionTable, BlocksKeepTheirEntriesThroughMovesAndReuse) {
    // Stores spread over many keys in a scrambled order make blocks move,
    // free blocks get reused and the pool grow; every key must read back
    // exactly what it stored, also after a clear.
    constexpr int keys = 60;
    const int stores = testing_support::scaled(6000);
    TranspositionTable table;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::vector<TTEntry>> expected(keys);
        std::vector<TranspositionTable::BucketRef> refs;
        for (int k = 0; k < keys; ++k) refs.push_back(table.findOrInsert(0x2222 + 0x10000ULL * k));
        std::uint64_t state = 12345 + round;
        for (int i = 0; i < stores; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const int k = static_cast<int>((state >> 33) % keys);
            const int heavy = k % 7 == 0 ? 1 : 4;  // a few keys take most stores
            if ((state >> 20) % heavy) continue;
            const auto suit = static_cast<int>((state >> 40) & 3);
            const auto rank = static_cast<RankBit>(1u << ((state >> 42) % rankCount));
            CardSet pattern = suitSet(suit, rank);
            const auto bound = static_cast<std::int8_t>((state >> 50) % 14);
            table.storeUpper(refs[k], pattern, pattern, bound);
            expected[k].push_back(TTEntry{pattern, suitSet(suit, static_cast<RankBit>(fullSuit & ~(rank - 1))), 0,
                                          bound});
        }
        std::size_t total = 0;
        for (int k = 0; k < keys; ++k) {
            const auto& list = expected[k];
            total += list.size();
            for (std::size_t i = 0; i < list.size(); ++i) {
                const TTEntry e = table.entryAt(refs[k], static_cast<int>(i));
                const TTEntry& want = list[list.size() - 1 - i];
                ASSERT_EQ(e.pattern, want.pattern) << "round " << round << " key " << k << " entry " << i;
                ASSERT_EQ(e.widened, want.widened) << "round " << round << " key " << k << " entry " << i;
                ASSERT_EQ(e.upper, want.upper) << "round " << round << " key " << k << " entry " << i;
                ASSERT_EQ(e.lower, 0) << "round " << round << " key " << k << " entry " << i;
            }
        }
        EXPECT_EQ(table.entryCount(), total);
        table.clear();
    }
}

TEST(TranspositionTable, PatternTranslation) {
    // Two relevant normalised top cards map to the actual holding's top two.
    EXPECT_EQ(ttPattern(hand(".AK.."), hand(".AK6.."), hand(".Q95..")), hand(".AKQJT9.."));
    EXPECT_EQ(ttPattern(0, hand(".AK6.."), hand(".Q95..")), 0u);
}

TEST(QuickTricks, NoTrumpEntries) {
    // North cashes clubs; the diamond ace counts only with an entry to it.
    PreparedHands& h = prepared("2...AKQ", "AKQ.2..", "543..A.", "JT9.3..");
    CardSet pattern;
    EXPECT_EQ(quickTricksNoTrump(&pattern, North, h, h.hands.allCards(), 4), 3);
    PreparedHands& g = prepared("..2.AKQ", "AKQ.2..", "543..A.", "JT9.3..");
    EXPECT_EQ(quickTricksNoTrump(&pattern, North, g, g.hands.allCards(), 4), 4);
    // A goal of 3 is met by the clubs: the diamonds are not cashed and
    // the pattern names clubs alone.
    EXPECT_EQ(quickTricksNoTrump(&pattern, North, g, g.hands.allCards(), 4, 3), 3);
    EXPECT_EQ(pattern & ~suitSet(Clubs, 0x1fff), 0u);
    // One trick left: no suit gives more than one round.
    EXPECT_EQ(quickTricksNoTrump(&pattern, North, g, g.hands.allCards(), 1), 1);
    PreparedHands& none = prepared("2...", "A...", "3...", "4...");
    EXPECT_EQ(quickTricksNoTrump(&pattern, North, none, none.hands.allCards(), 1), 0);
    EXPECT_EQ(pattern, 0u);
}

TEST(QuickTricks, RuffingThreatCutsSideSuits) {
    // Hearts trumps: North's ace draws one round, East keeps a trump and
    // holds two spades, so of North's four spade winners only two count.
    PreparedHands& h = prepared("AKQJ.A..", "32.KQ.7.", "..5432.6", "..6.2345");
    CardSet pattern;
    const int q = quickTricks<Hearts>(&pattern, North, h, h.hands.allCards(), 5);
    EXPECT_EQ(q, 3);
}


TEST(LaterTricks, TopCardsSettleTheExtremeTargets) {
    struct Case {
        const char *n, *e, *s, *w;
        int strain, leader, target, expected;
        const char* why;
    };
    // Three cards each. "tops" below: in no trump West's red aces leave
    // North-South two spade tricks at most.
    const char *tn = "AK.2..", *te = "J.Q.K.", *ts = "Q.3.2.", *tw = ".AK.A.";
    const Case cases[] = {
        {tn, te, ts, tw, NoTrump, South, 3, 2, "tops: South cannot take all three"},
        {tn, te, ts, tw, NoTrump, South, 2, -1, "tops: a middle target is left to the search"},
        {tn, te, ts, tw, NoTrump, West, 1, 1, "tops: East-West cannot take all three"},
        {tn, te, ts, tw, Hearts, South, 3, 2, "tops: West's top trump wins a trick"},
        {tn, te, ts, tw, Hearts, South, 1, -1, "tops: both sides have trumps"},
        {tn, te, ts, tw, Spades, South, 1, 1, "tops: North's top trump wins a trick"},
        {"AK.2..", "J.Q.J.", "Q.3..2", "..AKQ.", Diamonds, South, 1, 0, "West ruffs all three"},
        // South's diamond ace squeezes West although West holds the spade
        // ace: the hearts and the diamond reach three, so no bound.
        {"K.AQ..", "...432", "2.2.A.", "A.K3..", NoTrump, South, 3, -1, "squeeze"},
    };
    for (const Case& c : cases) {
        PreparedHands& h = prepared(c.n, c.e, c.s, c.w);
        const CardSet all = h.hands.allCards();
        CardSet pattern = 0;
        EXPECT_EQ(laterTricksByStrain(c.strain, &pattern, c.leader, h, all, suitLengthKey(all, h.hands), c.target, 3),
                  c.expected)
            << c.why;
    }
}

class SolverState : public ::testing::Test {
protected:
    void SetUp() override {
        solver = std::make_unique<DDSolver>();
        solver->hands.hands[North] = hand("AKQJ.T987.654.32");
        solver->hands.hands[East] = hand("T98.AKQJ.32.7654");
        solver->hands.hands[South] = hand("765.654.AKQJ.T98");
        solver->hands.hands[West] = hand("432.32.T987.AKQJ");
        solver->hands.prepare();
    }
    std::unique_ptr<DDSolver> solver;
};

struct FakeDealer {
    long double deal(DDSolver& solver) {
        solver.hands.hands[North] = hand("A...");
        solver.hands.hands[East] = hand("K...");
        solver.hands.hands[South] = hand("Q...");
        solver.hands.hands[West] = hand("J...");
        solver.hands.prepare();
        solver.trump = NoTrump;
        solver.setPosition(solver.hands.hands.allCards());
        return 0.25L;
    }
};

TEST(SolverConstruction, StartsEmptyOrFilledByADealer) {
    auto empty = std::make_unique<DDSolver>();
    EXPECT_EQ(empty->trump, trumpUnset);
    EXPECT_EQ(empty->remaining, 0u);
    EXPECT_EQ(empty->cardsLeft, 0);
    EXPECT_EQ(empty->suitLengthKey, 0u);
    EXPECT_EQ(empty->weight, 1.0);
    EXPECT_EQ(empty->rememberedGroup(3, 3, 8191), 0);
    EXPECT_EQ(empty->maxTricks(North, nullptr), 0);  // nothing dealt: no tricks, no search

    FakeDealer dealer;
    auto filled = std::make_unique<DDSolver>(dealer);
    EXPECT_EQ(filled->weight, 0.25);
    EXPECT_EQ(filled->cardsLeft, 4);
    EXPECT_EQ(filled->maxTricks(North, nullptr), 1);
}

TEST_F(SolverState, TrumpAndPosition) {
    EXPECT_EQ(solver->trump, trumpUnset);
    solver->setTrump(Clubs);
    EXPECT_EQ(solver->cardsLeft, 52);
    EXPECT_EQ(solver->cardsInTrick(), 0);
    EXPECT_EQ(solver->tricksLeft(), 13);
    EXPECT_EQ(solver->suitLengthKey, suitLengthKey(fullPack, solver->hands.hands));
    solver->playCard(North, Spades, rankAce);
    EXPECT_EQ(solver->cardsInTrick(), 1);
    EXPECT_EQ(solver->tricksLeft(), 13);
    const CardSet after = solver->remaining;
    const std::uint64_t key = solver->suitLengthKey;
    solver->playCard(East, Spades, rankTen);
    solver->undoCard(East, Spades, rankTen);
    EXPECT_EQ(solver->remaining, after);
    EXPECT_EQ(solver->suitLengthKey, key);
    EXPECT_EQ(solver->cardsLeft, 51);
    // The same trump keeps the position; another one resets it.
    solver->setTrump(Clubs);
    EXPECT_EQ(solver->cardsLeft, 51);
    solver->setTrump(NoTrump);
    EXPECT_EQ(solver->cardsLeft, 52);
}

TEST_F(SolverState, OperationEdges) {
    solver->setTrump(NoTrump);
    // Empty move lists return `first` and write nothing.
    Move* none = nullptr;
    EXPECT_EQ(solver->tricksForMoves(West, nullptr, none, none), none);
    EXPECT_EQ(solver->movesAgainstTarget(7, West, nullptr, none, none, true), none);
    EXPECT_EQ(solver->winLoseForMoves(7, West, nullptr, none, none), none);

    RootMoveList list;
    CardSet playable = solver->hands.hands[West];
    solver->buildSuitMoves<4>(list, playable, solver->remaining & ~playable);
    // Extreme targets are clamped instead of overflowing the opponents' target.
    solver->winLoseForMoves(-128, West, nullptr, list.begin(), list.end);
    for (Move* m = list.begin(); m != list.end; ++m) EXPECT_EQ(m->value, 1);
    solver->winLoseForMoves(127, West, nullptr, list.begin(), list.end);
    for (Move* m = list.begin(); m != list.end; ++m) EXPECT_EQ(m->value, 0);
    solver->movesAgainstTarget(127, West, nullptr, list.begin(), list.end, false);
    for (Move* m = list.begin(); m != list.end; ++m) {
        EXPECT_GE(m->value, 0);
        EXPECT_LE(m->value, 13);
    }
    // A value equal to the target does not stop the scan.
    Move* tricks = solver->tricksForMoves(West, nullptr, list.begin(), list.end);
    const int best = tricks->value;
    Move* stopped = solver->movesAgainstTarget(static_cast<std::int8_t>(best), West, nullptr, list.begin(),
                                               list.end, true);
    EXPECT_GE(stopped->value, best);

    // No cards left: no tricks and no search.
    solver->setPosition(0);
    EXPECT_EQ(solver->maxTricks(North, nullptr), 0);
}

TEST_F(SolverState, TricksTableLeavesTheSolverAlone) {
    solver->setTrump(Spades);
    solver->maxTricks(East, nullptr);
    const std::size_t entries = solver->tables[East].entryCount();
    std::uint32_t table[5];
    EXPECT_TRUE(solver->tricksTable(table, East, nullptr));
    for (int s = 0; s < 5; ++s)
        for (int d = 0; d < 4; ++d) EXPECT_LE(table[s] >> (8 * d) & 0xff, 13u);
    EXPECT_EQ(solver->trump, Spades);
    EXPECT_EQ(solver->cardsLeft, 52);
    EXPECT_EQ(solver->tables[East].entryCount(), entries);
    // In a trick: one count for the side to play.
    solver->playCard(East, Hearts, rankAce);
    Trick trick{};
    trick.open(Hearts, rankAce);
    const Card led = makeCard(Hearts, rankAce);
    EXPECT_FALSE(solver->tricksTable(table, South, &led));
    EXPECT_EQ(static_cast<int>(table[Spades]), solver->maxTricks(South, &trick));
}

TEST_F(SolverState, RememberedGroupNotHeldIsIgnored) {
    solver->setTrump(NoTrump);
    const int expected = solver->maxTricks(West, nullptr);
    // A stale group of cards the leader does not hold must never be played.
    auto fresh = std::make_unique<DDSolver>();
    fresh->hands = solver->hands;
    fresh->setTrump(NoTrump);
    for (int s = 0; s < 4; ++s)
        for (int j = 0; j < PreparedHands::holdings; ++j)
            fresh->rememberBestGroup(West, s, static_cast<std::uint16_t>(j), 0x1000);
    EXPECT_EQ(fresh->maxTricks(West, nullptr), expected);
    EXPECT_EQ(fresh->remaining, fullPack);
}

}  // namespace

namespace {
int rememberedGroups(const DDSolver& solver) {
    int n = 0;
    for (int leader = 0; leader < playerCount; ++leader)
        for (int s = 0; s < suitCount; ++s)
            for (int j = 0; j < PreparedHands::holdings; ++j)
                n += solver.rememberedGroup(leader, s, static_cast<std::uint16_t>(j)) != 0;
    return n;
}
}  // namespace

TEST_F(SolverState, NewPositionForgetsEveryRememberedGroup) {
    // A short ending writes a few groups, the whole deal a great many: both
    // must be gone after the position is set again.
    // A deal with long searches: dealt in turn from a shuffled pack.
    std::mt19937_64 rng(99);
    std::vector<int> pack(52);
    for (int i = 0; i < 52; ++i) pack[i] = i;
    std::shuffle(pack.begin(), pack.end(), rng);
    for (int p = 0; p < 4; ++p) solver->hands.hands[p] = 0;
    for (int i = 0; i < 52; ++i) solver->hands.hands[i % 4] |= suitSet(pack[i] / 13, rankBitOf(pack[i] % 13));
    solver->hands.prepare();
    CardSet ending = 0;  // every hand's four highest cards
    for (int p = 0; p < 4; ++p) {
        CardSet mine = solver->hands.hands[p];
        for (int k = 0; k < 4; ++k) {
            const CardSet top = CardSet{1} << (63 - __builtin_clzll(mine));
            ending |= top;
            mine ^= top;
        }
    }
    for (const CardSet cards : {ending, fullPack}) {
        for (int strain : {NoTrump, Spades}) {
            solver->trump = strain;
            solver->setPosition(cards);
            solver->maxTricks(West, nullptr);
            EXPECT_GT(rememberedGroups(*solver), 0) << cardCount(cards) << " cards, strain " << strain;
            solver->setPosition(cards);
            EXPECT_EQ(rememberedGroups(*solver), 0) << cardCount(cards) << " cards, strain " << strain;
        }
    }
}
