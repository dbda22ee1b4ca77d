/*
 * Fills the rank-mask tables and the lead-ordering weights, each set only once under its flag.
 * initSuitTables fills the counts before the top-ranks table, because that fill reads them.
 * initOrderWeights first makes sure those tables exist, then builds the weights from the top-card
 * and count tables.
 */
#include "kestrin/suit_tables.h"

#include "kestrin/card.h"

namespace kestrin {

std::uint8_t suitCountTable[suitMaskRows];
std::uint16_t topCardTable[suitMaskRows];
std::uint16_t topRanksTable[suitMaskRows][topRanksColumns];
std::int32_t suitOrderWeight[suitMaskRows];
std::int32_t opponentOrderWeight[suitMaskRows];

// Constant-initialised, so they are false before any unit's dynamic start-up.
bool suitTablesReady = false;
bool orderWeightsReady = false;

void fillSuitCountTable() {
    for (int m = 0; m < suitMaskRows; ++m)
        suitCountTable[m] = static_cast<std::uint8_t>(bitCount(static_cast<unsigned>(m)));
}

void fillTopCardTable() {
    for (int m = 0; m < suitMaskRows; ++m)
        topCardTable[m] = highestRank(static_cast<SuitMask>(m));
}

void fillTopRanksTable() {
    for (int k = 0; k < topRanksColumns; ++k) topRanksTable[0][k] = 0;
    for (unsigned m = 1; m < static_cast<unsigned>(suitMaskRows); ++m) {
        const int count = suitCountTable[m];
        topRanksTable[m][0] = 0;
        for (int k = 1; k < topRanksColumns; ++k) {
            // Bit 0 starts outside the window. With more than k cards, the lowest card, and so the
            // deuce, is never among the top k.
            if (k < count) {
                // Shrink the window from below until it holds at most k cards.
                unsigned window = fullSuit & ~1u;
                while (suitCountTable[m & window] > k) window &= window - 1;
                // Example: m holds bits 12, 10, 5 and 1, and k = 2. The window sheds its low bits
                // through bit 5, which leaves bits 12 and 10 of m, so the entry is ranksFrom(bit
                // 10).
                topRanksTable[m][k] = ranksFrom(lowestRank(static_cast<SuitMask>(m & window)));
            } else {
                topRanksTable[m][k] = ranksFrom(lowestRank(static_cast<SuitMask>(m)));
            }
        }
    }
}

void initSuitTables() {
    if (suitTablesReady) return;
    fillSuitCountTable();
    fillTopCardTable();
    fillTopRanksTable();
    suitTablesReady = true;
}

void initOrderWeights() {
    if (orderWeightsReady) return;
    initSuitTables();
    suitOrderWeight[0] = 0;
    for (int m = 1; m < suitMaskRows; ++m) {
        const std::uint16_t top = topCardTable[m];
        // top - 1 sets every bit below top, so its count is top's rank index: 12 for the ace. m &
        // ~top is smaller than m, so its weight has already been filled.
        const int rank = suitCountTable[top - 1];
        suitOrderWeight[m] = rank + orderWeightRankOffset + suitOrderWeight[m & ~top];
    }
    for (int m = 0; m < suitMaskRows; ++m) opponentOrderWeight[m] = suitOrderWeight[m];
    // The void row is replaced only after the copy, so suitOrderWeight keeps 0 for the void.
    opponentOrderWeight[0] = opponentVoidWeight;
    orderWeightsReady = true;
}

}  // namespace kestrin
