/*
 * Checks the lookup tables indexed by one suit's 13-bit rank mask: card counts, top card,
 * top-ranks rows and the two order-weight tables. The expected values show that bit 0 is the deuce
 * and bit 12 the ace. Every test reads tables that are already filled. The last test shows that
 * the init calls do nothing once their ready flags are set, so it restores the rows it spoils for
 * the tests that run after it.
 */
#include "kestrin/suit_tables.h"

#include "kestrin/card.h"

#include <gtest/gtest.h>

namespace {
using namespace kestrin;

TEST(SuitTables, CountsAndTopCards) {
    EXPECT_EQ(suitCountTable[0], 0);
    EXPECT_EQ(suitCountTable[8191], 13);
    EXPECT_EQ(suitCountTable[1 - 1], 0);      // rank index of the deuce
    EXPECT_EQ(suitCountTable[4096 - 1], 12);  // rank index of the ace
    EXPECT_EQ(topCardTable[0], 0);
    EXPECT_EQ(topCardTable[8191], 4096);
    EXPECT_EQ(topCardTable[5], 4);
    // For each non-empty mask the top card must be one of its bits, and m < 2*top means no higher
    // bit is set: m = 5 has top 4, and 5 < 8.
    for (int m = 1; m < suitMaskRows; ++m) {
        ASSERT_EQ(suitCountTable[m], bitCount(static_cast<unsigned>(m))) << m;
        ASSERT_TRUE(topCardTable[m] & m) << m;
        ASSERT_LT(m, 2 * topCardTable[m]) << m;
    }
}

TEST(SuitTables, TopRanksExample) {
    const unsigned m = rankAce | rankQueen | 0x0080 | 0x0004;  // A Q 9 4
    // Row k holds every rank from the ace down to the k-th highest card held, so with only four
    // cards the row stops growing at the four from k = 4 on.
    EXPECT_EQ(topRanksTable[m][0], 0);
    EXPECT_EQ(topRanksTable[m][1], rankAce);
    EXPECT_EQ(topRanksTable[m][2], rankAce | rankKing | rankQueen);
    EXPECT_EQ(topRanksTable[m][3], 0x1f80);  // A down to 9
    for (int k = 4; k < topRanksColumns; ++k) EXPECT_EQ(topRanksTable[m][k], 0x1ffc) << k;
    for (int k = 0; k < topRanksColumns; ++k) EXPECT_EQ(topRanksTable[0][k], 0) << k;
    for (int r = 0; r < rankCount; ++r)
        for (int k = 1; k < topRanksColumns; ++k)
            EXPECT_EQ(topRanksTable[1u << r][k], (0x1fff >> r) << r) << r << " " << k;
}

TEST(SuitTables, TopRanksPicksTheKHighestCards) {
    for (unsigned m = 1; m < static_cast<unsigned>(suitMaskRows); ++m) {
        unsigned rest = m;
        for (int k = 1; k < topRanksColumns; ++k) {
            // The k highest cards of m, peeled one at a time.
            unsigned top = m & ~rest;
            if (rest) {
                top |= highestRank(static_cast<SuitMask>(rest));
                rest &= ~static_cast<unsigned>(highestRank(static_cast<SuitMask>(rest)));
            }
            ASSERT_EQ(m & topRanksTable[m][k], top) << m << " " << k;
            ASSERT_EQ(topRanksTable[m][k], (0x1fffu >> rankIndex(lowestRank(top))) << rankIndex(lowestRank(top)))
                << m << " " << k;
        }
    }
}

TEST(SuitTables, OrderWeights) {
    EXPECT_EQ(suitOrderWeight[0], 0);
    EXPECT_EQ(opponentOrderWeight[0], 500);
    EXPECT_EQ(suitOrderWeight[1], 5);
    EXPECT_EQ(opponentOrderWeight[1], 5);
    EXPECT_EQ(suitOrderWeight[rankAce | rankKing | rankQueen], 48);
    EXPECT_EQ(suitOrderWeight[8191], 143);
    EXPECT_EQ(opponentOrderWeight[8191], 143);
    // Only the empty row tells the two tables apart.
    for (int m = 1; m < suitMaskRows; ++m) ASSERT_EQ(opponentOrderWeight[m], suitOrderWeight[m]);
}

TEST(SuitTables, InitRunsOnce) {
    EXPECT_TRUE(suitTablesReady);
    EXPECT_TRUE(orderWeightsReady);
    // With the flags set a second call must not refill: spoil one row, call, see it stay.
    const std::uint8_t saved = suitCountTable[3];
    const std::int32_t savedWeight = suitOrderWeight[3];
    suitCountTable[3] = 99;
    suitOrderWeight[3] = -1;
    initSuitTables();
    initOrderWeights();
    EXPECT_EQ(suitCountTable[3], 99);
    EXPECT_EQ(suitOrderWeight[3], -1);
    // Restore the spoiled rows so later tests in this process read true values.
    suitCountTable[3] = saved;
    suitOrderWeight[3] = savedWeight;
}

}  // namespace
