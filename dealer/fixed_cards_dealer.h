#pragma once
// Random completion of the fixed cards: North, East and South each draw a
// uniform subset of the cards still free, West takes the rest.
#include <cstdint>
#include <random>

#include "kestrin/card.h"

class FixedCardsDealer {
public:
    // The hands must have passed kestrin::Hands::validate.
    void setFixedHands(const kestrin::CardSet fixed[4]);
    // One random completion; const, so every worker may share the dealer.
    void deal(kestrin::CardSet& north, kestrin::CardSet& east, kestrin::CardSet& south,
              kestrin::CardSet& west, std::mt19937_64& engine) const;
    void dealHands(kestrin::Hands& out, std::mt19937_64& engine) const;

    const kestrin::CardSet* fixedHands() const { return hands; }
    kestrin::CardSet freeCards() const { return free; }

private:
    kestrin::CardSet hands[4] = {};
    kestrin::CardSet free = kestrin::fullPack;
    std::uint8_t freeCount = 52;
    std::uint8_t needN = 13;  // cards North still needs
    std::uint8_t poolE = 39;  // free cards left when East draws
    std::uint8_t needE = 13;
    std::uint8_t poolS = 26;  // free cards left when South draws
    std::uint8_t needS = 13;
};

// One worker's view of the shared dealer with its own random engine.
struct SeededDealer {
    SeededDealer(const FixedCardsDealer* dealer, std::uint64_t seed) : dealer(dealer), engine(seed) {}

    const FixedCardsDealer* dealer;
    std::mt19937_64 engine;
};
