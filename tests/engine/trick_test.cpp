/*
 * Tests that build, print and count tricks. Cards come from a suit and a rank index through
 * card(), where index 0 prints as 2 and 12 as A. Tricks are filled from card lists, from a play
 * history in which every fourth card starts a new trick, or from the lowest cards of given hands.
 * Each case starts from a zeroed Trick and checks best rank bit, winning suit, suit led and
 * followed.
 */
#include "kestrin/trick.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kestrin;

namespace {

Card card(int suit, int rankIdx) { return makeCard(suit, rankBitOf(rankIdx)); }
// These are rank indexes, so a plain digit in a case is an index too: card(Hearts, 3) is the five.
constexpr int A = 12, K = 11, Q = 10, J = 9, T = 8;

TEST(Trick, PlayRule) {
    struct Case {
        const char* name;
        int trump;
        Card cards[4];
        int n;
        std::uint16_t best;
        int winningSuit;
        int followed;
    };
    // In every case followed is the number of winning-suit cards after the first: HK then H3 gives
    // 1, while a lone ruffing heart gives 0.
    const Case cases[] = {
        {"lower card follows", Spades, {card(Hearts, K), card(Hearts, 3)}, 2, rankBitOf(K), Hearts, 1},
        {"discard changes nothing", Spades, {card(Hearts, K), card(Clubs, A)}, 2, rankBitOf(K), Hearts, 0},
        {"no trump never ruffs", NoTrump, {card(Spades, 2), card(Hearts, A)}, 2, rankBitOf(2), Spades, 0},
        {"ruff takes the lead", Hearts, {card(Spades, A), card(Hearts, 2)}, 2, rankBitOf(2), Hearts, 0},
        {"lower trump after ruff", Hearts, {card(Spades, A), card(Hearts, 5), card(Hearts, 2)}, 3,
         rankBitOf(5), Hearts, 1},
        {"overruff", Spades, {card(Hearts, 4), card(Spades, K), card(Spades, A)}, 3, rankBitOf(A), Spades, 1},
    };
    for (const Case& c : cases) {
        Trick t{};
        // The range ends at c.cards + n, so only the first n slots are played.
        t.fromCards(c.trump, c.cards, c.cards + c.n);
        EXPECT_EQ(t.best, c.best) << c.name;
        EXPECT_EQ(t.winningSuit, c.winningSuit) << c.name;
        EXPECT_EQ(t.suitLed, c.cards[0].suit) << c.name;
        EXPECT_EQ(t.followed, c.followed) << c.name;
    }
}

PlayHistory history(int n) {
    PlayHistory h;
    // Suits cycle through 0..3 and ranks step by 5 modulo 13, so 13 cards have 13 different ranks:
    // indexes 0, 5, 10, 2, 7, 12 and so on.
    for (int i = 0; i < n; ++i) h.push_back(card(i % 4, (i * 5) % 13));
    return h;
}

TEST(Trick, RebuildFromHistory) {
    // Lengths that are multiples of four end on a complete trick, so nothing is in progress and
    // best stays 0.
    for (int n : {0, 4, 8}) {
        Trick t{};
        t.fromHistory(history(n), NoTrump);
        EXPECT_EQ(t.best, 0) << n;
    }
    PlayHistory h = history(5);
    Trick t{};
    t.fromHistory(h, NoTrump);
    EXPECT_EQ(t.best, h[4].rank);
    EXPECT_EQ(t.suitLed, h[4].suit);

    Trick last{};
    last.lastOfHistory(history(4), NoTrump);
    EXPECT_EQ(last.suitLed, 0);
    EXPECT_EQ(last.followed, 0);  // one club, then other suits discarded
    Trick second{};
    // With a fifth card, lastOfHistory gives the trick in progress, which holds only h[4].
    second.lastOfHistory(h, NoTrump);
    EXPECT_EQ(second.best, h[4].rank);

    Trick listed{};
    PlayHistory h13 = history(13);
    // Thirteen cards are three complete tricks and a fourth holding only h13[12]; indexes 4 and -1
    // name no trick and leave best at 0.
    listed.fromList(h13, NoTrump, 3);
    EXPECT_EQ(listed.best, h13[12].rank);
    Trick untouched{};
    untouched.fromList(h13, NoTrump, 4);
    EXPECT_EQ(untouched.best, 0);
    untouched.fromList(h13, NoTrump, -1);
    EXPECT_EQ(untouched.best, 0);
}

TEST(Trick, HistoryHelpers) {
    PlayHistory h = {card(Spades, A), card(Spades, 0), card(Spades, 3), card(Spades, 1), card(Hearts, K),
                     card(Spades, A)};
    EXPECT_EQ(lastIndexOf(h, card(Spades, A)), 5);
    EXPECT_EQ(lastIndexOf(h, card(Clubs, 2)), -1);
    EXPECT_EQ(lastIndexOf(PlayHistory{}, card(Clubs, 2)), -1);

    Card out[4] = {};
    // Of six cards, the trick in progress starts at index 4, so out[0] and out[1] come from h[4]
    // and h[5].
    currentTrickCards(h, out);
    EXPECT_EQ(out[0], h[4]);
    EXPECT_EQ(out[1], h[5]);

    std::ostringstream text;
    printPlayHistory(text, PlayHistory(h.begin(), h.begin() + 5));
    EXPECT_EQ(text.str(), "SA S2 S5 S3|HK");

    std::ostringstream trickText;
    Trick ruffed{};
    Card cards[] = {card(Hearts, 4), card(Spades, K), card(Spades, A)};
    ruffed.fromCards(Spades, cards, cards + 3);
    printTrick(trickText, ruffed);
    EXPECT_EQ(trickText.str(), "H..AS!");

    // A zeroed record, and a trick opened by a whole masked suit, have no
    // rank letter to write.
    std::ostringstream zeroed, masked, noRank;
    printTrick(zeroed, Trick{});
    EXPECT_EQ(zeroed.str(), "C..?C");
    Hands voids{};
    Trick lowest{};
    lowest.fromLowestCards(NoTrump, voids, fullPack, 4, North);
    printTrick(masked, lowest);
    EXPECT_EQ(masked.str(), "S..?S!");
    printPlayHistory(noRank, PlayHistory{Card{Spades, 0, 0}, card(Hearts, K)});
    EXPECT_EQ(noRank.str(), "S? HK");
}

TEST(Trick, TricksWonBySeat) {
    Hands hands{};
    // The hands hold exactly the eight cards played below, each in the hand of the seat that plays
    // it.
    hands[North] = suitSet(Hearts, rankBitOf(A)) | suitSet(Clubs, rankBitOf(2));
    hands[East] = suitSet(Hearts, rankBitOf(2)) | suitSet(Clubs, rankBitOf(3));
    hands[South] = suitSet(Hearts, rankBitOf(3)) | suitSet(Spades, rankBitOf(2));
    hands[West] = suitSet(Hearts, rankBitOf(4)) | suitSet(Clubs, rankBitOf(4));
    // Trick 1: hearts won by North's ace; trick 2: club led, South ruffs.
    PlayHistory h = {card(Hearts, A), card(Hearts, 2), card(Hearts, 3), card(Hearts, 4),
                     card(Clubs, 2),  card(Clubs, 3),  card(Spades, 2)};
    std::uint8_t won[4];
    tricksWonBySeat(h, won, Spades, hands);
    EXPECT_EQ(won[North], 1);
    EXPECT_EQ(won[South], 0);  // second trick incomplete
    h.push_back(card(Clubs, 4));
    tricksWonBySeat(h, won, Spades, hands);
    EXPECT_EQ(won[North], 1);
    EXPECT_EQ(won[South], 1);
    EXPECT_EQ(won[East] + won[West], 0);
}

TEST(Trick, LowestCardsAndFirstNonEmpty) {
    Trick t{};
    // The low byte is the index of the first non-zero mask (2) and bits 16 up carry that mask
    // (0x30); all-zero masks give index 3.
    std::uint16_t masks[4] = {0, 0, 0x30, 0x1};
    std::uint32_t played = t.playFirstNonEmpty(NoTrump, masks);
    EXPECT_EQ(played & 0xff, 2u);
    EXPECT_EQ(played >> 16, 0x30u);
    Trick none{};
    std::uint16_t empty[4] = {0, 0, 0, 0};
    EXPECT_EQ(none.playFirstNonEmpty(NoTrump, empty) & 0xff, 3u);

    Hands hands{};
    hands[East] = suitSet(Diamonds, 0x0003);
    hands[South] = suitSet(Diamonds, 0x0100);
    Trick low{};
    // Two cards from East: a diamond from East, then South's only card 0x0100, which is best with
    // one card followed; a count of 0 plays nothing.
    low.fromLowestCards(NoTrump, hands, fullPack, 2, East);
    EXPECT_EQ(low.suitLed, Diamonds);
    EXPECT_EQ(low.best, 0x0100);
    EXPECT_EQ(low.followed, 1);
    Trick zero{};
    zero.fromLowestCards(NoTrump, hands, fullPack, 0, East);
    EXPECT_EQ(zero.best, 0);
}

}  // namespace
