/*
 * Completes the fixed hands with random free cards. setFixedHands must run first: it computes the
 * free cards and, for North, East and South, how many cards each still needs and how many free
 * cards remain when it draws. deal then copies the fixed hands, draws North, East and South in
 * turn from a shrinking free set, and gives West the rest.
 */
#include "dealer/fixed_cards_dealer.h"

#include "kestrin/combinatorics.h"

void FixedCardsDealer::setFixedHands(const kestrin::CardSet fixed[4]) {
    for (int seat = 0; seat < 4; ++seat) hands[seat] = fixed[seat];
    free = kestrin::complementOf(hands[0] | hands[1] | hands[2] | hands[3]);
    freeCount = static_cast<std::uint8_t>(kestrin::cardCount(free));
    const int north = kestrin::cardCount(hands[0]);
    const int east = kestrin::cardCount(hands[1]);
    const int south = kestrin::cardCount(hands[2]);
    needN = static_cast<std::uint8_t>(13 - north);
    // Free cards left after North's draw. Example: North fixes 3 cards, 44 free, so North draws 10
    // and East draws from 44 + 3 - 13 = 34.
    poolE = static_cast<std::uint8_t>(freeCount + north - 13);
    needE = static_cast<std::uint8_t>(13 - east);
    // Same example, with East fixing 5: 44 + 3 + 5 - 26 = 26 cards for South.
    poolS = static_cast<std::uint8_t>(freeCount + north + east - 26);
    needS = static_cast<std::uint8_t>(13 - south);
}

void FixedCardsDealer::deal(kestrin::CardSet& north, kestrin::CardSet& east, kestrin::CardSet& south,
                            kestrin::CardSet& west, std::mt19937_64& engine) const {
    north = hands[0];
    east = hands[1];
    south = hands[2];
    west = hands[3];
    kestrin::CardSet f = free;
    // Every draw consumes the engine, also for a seat that needs no card,
    // so a seed always gives the same sequence of deals.
    kestrin::randomSubset(&north, f, engine, static_cast<std::int8_t>(needN),
                          static_cast<std::int8_t>(freeCount));
    f &= ~north;
    kestrin::randomSubset(&east, f, engine, static_cast<std::int8_t>(needE),
                          static_cast<std::int8_t>(poolE));
    f &= ~east;
    kestrin::randomSubset(&south, f, engine, static_cast<std::int8_t>(needS),
                          static_cast<std::int8_t>(poolS));
    f &= ~south;
    // West draws nothing and takes whatever no other seat drew.
    west |= f;
}

void FixedCardsDealer::dealHands(kestrin::Hands& out, std::mt19937_64& engine) const {
    deal(out[0], out[1], out[2], out[3], engine);
}
