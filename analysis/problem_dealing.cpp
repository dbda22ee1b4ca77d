// Random completions of the hidden hands.
#include <random>

#include "analysis/single_dummy_problem.h"
#include "kestrin/combinatorics.h"

using kestrin::CardSet;

namespace {

// Adds k random cards of from to *out; k <= 0 still draws once, as an empty
// choice does, so the engine advances alike on every call.
void addRandomCards(CardSet* out, CardSet from, std::mt19937_64& rng, int k) {
    if (k > 0)
        kestrin::randomSubset(out, from, rng, static_cast<std::int8_t>(k),
                              static_cast<std::int8_t>(kestrin::cardCount(from)));
    else
        kestrin::randomSubset(out, 0, rng, 0, 0);
}

}  // namespace

void SingleDummyProblem::dealHidden(CardSet& west, CardSet& east, std::mt19937_64& rng) const {
    const CardSet unknown = currentUnknown();
    CardSet w = hands[kestrin::West];
    addRandomCards(&w, unknown, rng, need(kestrin::West));
    west = w;
    // East takes every unknown card West did not get.
    east = (hands[kestrin::East] | (need(kestrin::East) > 0 ? unknown : 0)) & ~w;
}

void SingleDummyProblem::dealHands(kestrin::Hands& out, std::mt19937_64& rng) const {
    out[dummySeat] = hands[dummySeat];
    out[declarerSeat] = hands[declarerSeat];
    dealHidden(out[kestrin::West], out[kestrin::East], rng);
}

CardSet SingleDummyProblem::dealSeat(int seat, std::mt19937_64& rng) const {
    CardSet out = hands[seat];
    if ((seat & 1) && need(seat) > 0) addRandomCards(&out, currentUnknown(), rng, need(seat));
    return out;
}

void SingleDummyProblem::swapRandomCards(CardSet& a, CardSet& b, std::mt19937_64& rng) const {
    const CardSet fromA = a & currentUnknown();
    const CardSet fromB = b & currentUnknown();
    // Nothing to exchange when either hand has no unknown card: a draw from
    // an empty pool would be meaningless.
    if (fromA == 0 || fromB == 0) return;
    CardSet x = 0;
    CardSet y = 0;
    kestrin::randomSubset(&x, fromA, rng, 1, static_cast<std::int8_t>(kestrin::cardCount(fromA)));
    kestrin::randomSubset(&y, fromB, rng, 1, static_cast<std::int8_t>(kestrin::cardCount(fromB)));
    a ^= x | y;
    b ^= x | y;
}

void SingleDummyProblem::returnPlayedCards(kestrin::Hands& out, int first, int end) const {
    for (int i = first; i < end; ++i) out[seatOfCard(i)] |= kestrin::cardSetOf(played[i]);
}

void SingleDummyProblem::randomize(std::mt19937_64& rng, int k) {
    hands[declarerSeat] = 0;
    kestrin::randomSubset(&hands[declarerSeat], kestrin::fullPack, rng, static_cast<std::int8_t>(k),
                          kestrin::packSize);
    hands[dummySeat] = 0;
    kestrin::randomSubset(&hands[dummySeat], kestrin::complementOf(hands[declarerSeat]), rng,
                          static_cast<std::int8_t>(k), static_cast<std::int8_t>(kestrin::packSize - k));
    const CardSet rest = kestrin::complementOf(hands[declarerSeat] | hands[dummySeat]);
    if (k == kestrin::handSize) {
        leaders[0] = kestrin::West;
        unknownCards[0] = rest;
        return;
    }
    leaders[0] = std::uniform_int_distribution<int>(0, 3)(rng);
    // Of the cards in neither hand, only 2k are still in play.
    unknownCards[0] = 0;
    kestrin::randomSubset(&unknownCards[0], rest, rng, static_cast<std::int8_t>(2 * k),
                          static_cast<std::int8_t>(kestrin::packSize - 2 * k));
}
