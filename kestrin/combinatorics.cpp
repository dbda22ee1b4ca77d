#include "kestrin/combinatorics.h"

#include <stdexcept>

namespace kestrin {

std::uint64_t binomialTable[binomialRows][binomialColumns];

namespace {

bool binomialTableReady = false;  // constant-initialised

// k of the n cards of from for an index below C(n, k); arguments checked.
CardSet unrank(CardSet from, std::uint64_t index, int k, int n) {
    CardSet result = 0;
    CardSet rest = from;
    while (k > 0) {
        const CardSet card = rest & (0 - rest);
        rest ^= card;
        --n;
        // Chosen when the subsets that skip this card do not reach the index;
        // written without a branch, since the outcome is a coin toss.
        const std::uint64_t below = binomialTable[n][k];
        const std::uint64_t take = 0 - static_cast<std::uint64_t>(below <= index);
        result |= card & take;
        index -= below & take;
        k -= static_cast<int>(take & 1);
    }
    return result;
}

// Refuses what would index outside the table, divide by zero or unrank past
// the cards offered.
void checkChoice(CardSet from, int k, int n) {
    if (n < 0 || n >= binomialRows)
        throw std::invalid_argument("number of cards outside 0 to 52");
    if (k < 0 || k >= binomialColumns)
        throw std::invalid_argument("number of cards to choose outside 0 to 26");
    if (k > n) throw std::invalid_argument("more cards to choose than cards offered");
    if (cardCount(from) != n)
        throw std::invalid_argument("number of cards does not match the set offered");
}

CardSet chooseRandom(CardSet from, std::mt19937_64& engine, int k, int n) {
    checkChoice(from, k, n);
    return unrank(from, detail::uniformIndexBelow(engine, binomialTable[n][k]), k, n);
}

}  // namespace

void initBinomialTable() {
    if (binomialTableReady) return;
    for (int n = 0; n < binomialRows; ++n)
        for (int k = 0; k < binomialColumns; ++k) binomialTable[n][k] = 0;
    for (int n = 0; n < binomialRows; ++n) binomialTable[n][0] = 1;
    for (int n = 0; n < binomialColumns; ++n) binomialTable[n][n] = 1;
    for (int n = 1; n < binomialRows - 1; ++n)
        for (int k = 1; k <= n && k < binomialColumns; ++k)
            binomialTable[n + 1][k] = binomialTable[n][k - 1] + binomialTable[n][k];
    binomialTableReady = true;
}

void randomSubset(CardSet* out, CardSet from, std::mt19937_64& engine, std::int8_t k,
                  std::int8_t n) {
    *out |= chooseRandom(from, engine, k, n);
}

void unrankSubset(CardSet* out, CardSet from, std::uint64_t index, std::int8_t k, std::int8_t n) {
    checkChoice(from, k, n);
    if (index >= binomialTable[n][k])
        throw std::invalid_argument("subset index not below the number of subsets");
    *out |= unrank(from, index, k, n);
}

void randomSplit(CardSet* first, CardSet* second, CardSet from, std::mt19937_64& engine,
                 std::int8_t c) {
    if (c < 0 || c >= binomialColumns)
        throw std::invalid_argument("half size outside 0 to 26");
    const CardSet chosen = chooseRandom(from, engine, c, 2 * c);
    *first = chosen;
    *second = from & ~chosen;
}

PackedCard randomCard(CardSet from, std::mt19937_64& engine, std::int8_t c) {
    if (c < 1) throw std::invalid_argument("no card to choose from");
    const CardSet card = chooseRandom(from, engine, 1, c);
    // The one bit left: its lane is the suit, its place in the lane the rank.
    const int bit = __builtin_ctzll(card);
    return packCard(bit / 16, static_cast<RankBit>(1u << (bit % 16)));
}

void randomDeal(Hands* out, std::mt19937_64& engine, std::int8_t n) {
    if (n < 1 || n > handSize) throw std::invalid_argument("hand size outside 1 to 13");
    const int pair = 2 * n;
    CardSet a, b;
    if (n == handSize) {
        a = chooseRandom(fullPack, engine, pair, packSize);
        b = fullPack & ~a;
    } else {
        a = chooseRandom(fullPack, engine, pair, packSize);
        b = chooseRandom(fullPack & ~a, engine, pair, packSize - pair);
    }
    const CardSet north = chooseRandom(a, engine, n, pair);
    const CardSet east = chooseRandom(b, engine, n, pair);
    out->hand[North] = north;
    out->hand[South] = a & ~north;
    out->hand[East] = east;
    out->hand[West] = b & ~east;
}

}  // namespace kestrin
