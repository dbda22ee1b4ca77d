#pragma once
// Uniform random choices of cards: k of n cards are chosen by drawing one
// index below C(n, k) and unranking it through the binomial table.
//
// Unranking visits the cards of a set from its lowest bit up (club deuce
// first, spade ace last); index 0 is the k highest cards, C(n, k) - 1 the k
// lowest. Arguments outside the table, an n that is not the number of cards
// offered, or an index not below C(n, k) throw std::invalid_argument.
#include "kestrin/card.h"

#include <cstdint>
#include <limits>
#include <random>

namespace kestrin {

constexpr int binomialRows = packSize + 1;       // n = 0..52
constexpr int binomialColumns = packSize / 2 + 1;  // k = 0..26

// C[n][k] = n choose k; 0 where k > n. Filled before main runs.
extern std::uint64_t binomialTable[binomialRows][binomialColumns];

// Fills binomialTable by Pascal's rule (once; later calls do nothing).
void initBinomialTable();

// ORs k of the n cards of from, chosen uniformly, into *out.
void randomSubset(CardSet* out, CardSet from, std::mt19937_64& engine, std::int8_t k,
                  std::int8_t n);
// ORs into *out the k-subset of the n cards of from with the given index.
void unrankSubset(CardSet* out, CardSet from, std::uint64_t index, std::int8_t k, std::int8_t n);
// from holds 2c cards: *first = c of them chosen uniformly, *second the rest.
void randomSplit(CardSet* first, CardSet* second, CardSet from, std::mt19937_64& engine,
                 std::int8_t c);
// One of the c cards of from, uniformly, packed as suit | rank << 16.
PackedCard randomCard(CardSet from, std::mt19937_64& engine, std::int8_t c);
// Four disjoint hands of n cards (1 to 13) drawn uniformly from the pack.
void randomDeal(Hands* out, std::mt19937_64& engine, std::int8_t n);
inline Hands randomDeal(std::mt19937_64& engine, std::int8_t n = handSize) {
    Hands deal;
    randomDeal(&deal, engine, n);
    return deal;
}

namespace detail {
// Uniform index below total (total > 0) from 64-bit draws: a draw in the
// incomplete top range of the 64-bit space is repeated, so every index has
// exactly q draws behind it. At least one draw is always taken.
template <typename Engine>
std::uint64_t uniformIndexBelow(Engine& engine, std::uint64_t total) {
    const std::uint64_t q = std::numeric_limits<std::uint64_t>::max() / total;
    const std::uint64_t limit = q * total;
    std::uint64_t x = engine();
    while (x >= limit) x = engine();
    return x / q;
}

struct BinomialTableStarter {
    BinomialTableStarter() { initBinomialTable(); }
};
// Units that include this header see the table filled before their own
// dynamic initialisers, whatever order the units start in.
static const BinomialTableStarter binomialTableStarter;
}  // namespace detail

}  // namespace kestrin
