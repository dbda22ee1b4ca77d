#pragma once
// Lookup tables indexed by a 13-bit suit mask (bit 0 the deuce, bit 12 the ace).
// Filled once during static initialisation and read-only afterwards, so any
// number of threads may read them without locking.
#include <cstdint>

namespace kestrin {

constexpr int suitMaskRows = 8192;      // every 13-bit mask
constexpr int topRanksColumns = 14;     // k = 0..13 highest cards
// A void in an opponent's hand is scored this much in the lead ordering.
constexpr int opponentVoidWeight = 500;
// Weight of one card: rank index plus this, so length counts as well as height.
constexpr int orderWeightRankOffset = 5;

// Number of cards in the mask. Row (b - 1) of a rank bit b is b's rank index.
extern std::uint8_t suitCountTable[suitMaskRows];
// Highest card of the mask as a rank bit; 0 for the void.
extern std::uint16_t topCardTable[suitMaskRows];
// Row m, entry k: the ranks from the k-th highest card of m (from its lowest
// card when m holds at most k cards) up to the ace; entry 0 and row 0 are 0.
// So m & topRanksTable[m][k] is the k highest cards of m.
extern std::uint16_t topRanksTable[suitMaskRows][topRanksColumns];
// Sum over the cards of (rank index + 5); 0 for the void.
extern std::int32_t suitOrderWeight[suitMaskRows];
// As suitOrderWeight, but the void weighs opponentVoidWeight.
extern std::int32_t opponentOrderWeight[suitMaskRows];

extern bool suitTablesReady;
extern bool orderWeightsReady;

// Fill the count, top-card and top-ranks tables once (later calls do nothing).
void initSuitTables();
// initSuitTables, then both weight tables, once.
void initOrderWeights();

// Single fills, without looking at the flags; fillTopRanksTable reads the counts.
void fillSuitCountTable();
void fillTopCardTable();
void fillTopRanksTable();

namespace detail {
// Every unit that includes this header fills the tables before its own
// dynamic initialisers run, whatever order the units start in.
struct SuitTablesStarter {
    SuitTablesStarter() { initOrderWeights(); }
};
static const SuitTablesStarter suitTablesStarter;
}  // namespace detail

}  // namespace kestrin
