/*
 * Tests the card layout: a CardSet is 64 bits in four 16-bit lanes, clubs lowest, then diamonds,
 * hearts and spades, each using its low 13 bits for the ranks deuce to ace. It also covers the
 * Card record and its packed form, the letter and text conversions, and the suit length key.
 */
#include "kestrin/card.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace {
using namespace kestrin;

TEST(CardSetLayout, LanesAndPack) {
    EXPECT_EQ(fullPack, 0x1fff1fff1fff1fffULL);
    // The spades lane starts at bit 48 and the ace is rank bit 12, giving bit 60.
    EXPECT_EQ(suitSet(Spades, rankAce), 1ULL << 60);
    EXPECT_EQ(suitSet(Clubs, rankDeuce), 1ULL);
    // Diamonds is the second lane, bits 16 to 31, here 0x89ab.
    EXPECT_EQ(suitOf(0x0123456789abcdefULL, Diamonds), 0x89ab);
    EXPECT_EQ(withSuit(fullPack, Hearts, 0x0003), 0x1fff00031fff1fffULL);
    EXPECT_EQ(complementOf(suitSet(Spades, fullSuit)), 0x00001fff1fff1fffULL);
    EXPECT_EQ(cardCount(fullPack), 52);
    EXPECT_EQ(cardCount(0), 0);
    // Counts every set bit, including the three unused ones of each lane, so all ones gives 64.
    EXPECT_EQ(cardCount(~0ULL), 64);
    // The storage reads as four 16-bit words in suit order.
    CardSet set = suitSet(Hearts, rankKing) | suitSet(Clubs, 0x0005);
    std::uint16_t words[4];
    std::memcpy(words, &set, sizeof set);
    EXPECT_EQ(words[Clubs], 0x0005);
    EXPECT_EQ(words[Hearts], rankKing);
}

TEST(CardRecord, PackedLayoutMatchesRecord) {
    static_assert(std::is_trivially_copyable<Card>::value, "plain record");
    static_assert(std::is_trivially_copyable<Hands>::value, "plain record");
    Card card = makeCard(Hearts, rankTen);
    PackedCard packed = packCard(card);
    // Suit index 2 sits in the low 16 bits and ten's rank bit 0x0100 in the high 16. The memcpy
    // below shows the Card record has the same bytes.
    EXPECT_EQ(packed, 2u | 0x0100u << 16);
    PackedCard bytes;
    std::memcpy(&bytes, &card, sizeof bytes);
    EXPECT_EQ(bytes, packed);
    EXPECT_EQ(unpackCard(packed), card);
    EXPECT_EQ(cardSetOf(card), suitSet(Hearts, rankTen));
}

TEST(RankConversions, RankBitFromChar) {
    // Letters match either case. Ten is only T, so '1' and '0' give 0 like any other character
    // outside the ranks.
    const struct { char c; RankBit bit; } cases[] = {
        {'T', 0x0100}, {'t', 0x0100}, {'2', 0x0001}, {'9', 0x0080}, {'J', 0x0200},
        {'q', 0x0400}, {'K', 0x0800}, {'a', 0x1000}, {'1', 0}, {'0', 0}, {'X', 0},
        {'u', 0}, {' ', 0}, {'@', 0}, {'z', 0}, {'\xff', 0}, {'\0', 0}, {'`', 0},
    };
    for (const auto& c : cases) EXPECT_EQ(rankBitFromChar(c.c), c.bit) << "char " << int(c.c);
}

TEST(RankConversions, ReadRankToken) {
    // The cursor moves past what was read: "10" is a ten of two characters, while a lone "1" or
    // "1J" reads nothing and leaves the cursor in place.
    const struct { const char* text; RankBit bit; int consumed; } cases[] = {
        {"10J", rankTen, 2}, {"1J", 0, 0}, {"1", 0, 0}, {"q", rankQueen, 1},
        {"9x", 0x0080, 1}, {"x", 0, 0}, {"", 0, 0}, {"0", 0, 0},
    };
    for (const auto& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(readRankToken(&cursor), c.bit) << c.text;
        EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
    }
}

TEST(RankConversions, LettersAndText) {
    for (int r = 0; r < rankCount; ++r) {
        EXPECT_EQ(rankIndex(rankBitOf(r)), r);
        EXPECT_EQ(rankChar(rankBitOf(r)), "23456789TJQKA"[r]);
        EXPECT_EQ(rankBitFromChar(rankChar(rankBitOf(r))), rankBitOf(r));
    }
    // Ten is spelt "10" as text but 'T' as a letter.
    EXPECT_EQ(rankText(rankTen), "10");
    EXPECT_EQ(rankText(0x0080), "9");
    EXPECT_EQ(rankText(rankAce), "A");
    EXPECT_EQ(rankChar(rankTen), 'T');
    // Not one rank bit: a zeroed record, a whole suit, the empty lane bits.
    for (RankBit notARank : {RankBit{0}, RankBit{0x0003}, RankBit{0x1fff}, RankBit{0x2000}, RankBit{0x8000},
                             RankBit{0xffff}})
        EXPECT_EQ(rankChar(notARank), '?') << notARank;
}

TEST(SeatAndSuitLetters, FromAndToChar) {
    EXPECT_EQ(playerFromChar('w'), West);
    EXPECT_EQ(playerFromChar('N'), North);
    // Unknown letters give -1. 'N' is no suit, yet 'n' is the no-trump strain.
    EXPECT_EQ(playerFromChar('X'), -1);
    EXPECT_EQ(strainFromChar('n'), NoTrump);
    EXPECT_EQ(strainFromChar('s'), Spades);
    EXPECT_EQ(strainFromChar('x'), -1);
    EXPECT_EQ(suitFromChar('N'), -1);
    EXPECT_EQ(suitFromChar('d'), Diamonds);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(playerFromChar(playerChar(p)), p);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(suitFromChar(suitChar(s)), s);
    for (int s = 0; s < 5; ++s) EXPECT_EQ(strainFromChar(strainChar(s)), s);
    EXPECT_EQ(nextPlayer(West), North);
    EXPECT_EQ(partnerOf(East), West);
    EXPECT_STREQ(suitSymbol(Clubs), "\xe2\x99\xa3");
    EXPECT_STREQ(suitSymbol(Diamonds), "\xe2\x99\xa6");
    EXPECT_STREQ(suitSymbol(Hearts), "\xe2\x99\xa5");
    EXPECT_STREQ(suitSymbol(Spades), "\xe2\x99\xa0");
}

TEST(SuitMaskBits, HighestAndLowest) {
    EXPECT_EQ(highestRank(0), 0);
    EXPECT_EQ(highestRank(fullSuit), rankAce);
    // 0x0005 holds bits 0 and 2, so its highest is 0x0004. An empty mask gives 0 both ways.
    EXPECT_EQ(highestRank(0x0005), 0x0004);
    EXPECT_EQ(lowestRank(0x0006), 0x0002);
    EXPECT_EQ(lowestRank(0), 0);
}

// The key counts per hand and suit; the hands need not be disjoint, so
// every hand may be 4-3-3-3 with four spades.
Hands fourThreeThreeThree() {
    Hands h{};
    for (int p = 0; p < 4; ++p) {
        // Hand p's four spades are 0x1e00 shifted down 3p bits, so hand 0 has bits 9 to 12 with
        // the ace. The other suits get three bits each, 0x0007 shifted up 3p.
        h[p] = suitSet(Spades, static_cast<SuitMask>(0x1e00 >> (3 * p)));
        for (int s = 0; s < 3; ++s) h[p] |= suitSet(s, static_cast<SuitMask>(0x0007 << (3 * p)));
    }
    return h;
}

TEST(SuitLengthKey, FourThreeThreeThree) {
    Hands h = fourThreeThreeThree();
    ASSERT_EQ(suitOf(h[North], Spades), 0x1e00);  // North holds the spade ace
    std::uint64_t key = suitLengthKey(fullPack, h);
    // One 16-bit field per hand, North's lowest, and one nibble per suit within it, spades
    // highest: 4-3-3-3 reads 0x4333, and the nibbles add up to 52.
    EXPECT_EQ(key, 0x4333433343334333ULL);
    EXPECT_EQ(suitLengthCardCount(key), 52);
    // North's spade ace gone: only bits 12-15 change, to 3.
    std::uint64_t less = suitLengthKey(fullPack & ~suitSet(Spades, rankAce), h);
    EXPECT_EQ(less, 0x4333433343333333ULL);
    EXPECT_EQ(suitLengthCardCount(less), 51);
    EXPECT_EQ(suitLengthKey(0, h), 0u);
    EXPECT_EQ(suitLengthCardCount(0), 0);
}

TEST(SuitLengthKey, ThirteenCardSuitFitsItsNibble) {
    Hands h{};
    h[West] = suitSet(Spades, fullSuit);
    // West's field is the highest and spades its top nibble; 13 is 0xd, still within four bits.
    EXPECT_EQ(suitLengthKey(fullPack, h), 0xdULL << 60);
    EXPECT_EQ(suitLengthCardCount(0xdULL << 60), 13);
}

TEST(LongestSuit, Cases) {
    EXPECT_EQ(longestSuitLength(0), 0);
    EXPECT_EQ(longestSuitLength(suitSet(Hearts, fullSuit)), 13);
    EXPECT_EQ(longestSuitLength(suitSet(Clubs, 0x3) | suitSet(Spades, 0x7)), 3);
}

}  // namespace
