#pragma once
// Small builders shared by the analysis tests.
#include <string>

#include "analysis/single_dummy_problem.h"
#include "kestrin/card.h"
#include "kestrin/hand_notation.h"

namespace fixtures {

// A hand in dot notation, spades first.
inline kestrin::CardSet hand(const std::string& text) {
    kestrin::CardSet out = 0;
    kestrin::parseCardSet(out, text, 0, true, false);
    return out;
}

// A card such as "SA" or "H7", packed as suit | rank << 16.
inline std::uint32_t card(const char* text) {
    return kestrin::packCard(kestrin::suitFromChar(text[0]), kestrin::rankBitFromChar(text[1]));
}

inline kestrin::CardSet cardSet(const char* text) {
    return kestrin::cardSetOf(kestrin::unpackCard(card(text)));
}

// The program's start-up problem.
inline SingleDummyProblem defaultProblem() {
    return SingleDummyProblem(hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0);
}

inline bool sameProblem(const SingleDummyProblem& a, const SingleDummyProblem& b) {
    if (a.unknownCards != b.unknownCards || a.leaders != b.leaders) return false;
    if (a.played.size() != b.played.size()) return false;
    for (size_t i = 0; i < a.played.size(); ++i)
        if (a.played[i] != b.played[i]) return false;
    for (int s = 0; s < 4; ++s)
        if (a.hands[s] != b.hands[s]) return false;
    return a.level == b.level && a.trump == b.trump && a.doubled == b.doubled &&
           a.vulnerable == b.vulnerable && a.tricksTaken == b.tricksTaken;
}

inline void play(SingleDummyProblem& problem, std::initializer_list<const char*> cards) {
    for (const char* c : cards) problem.playCard(card(c));
}

}  // namespace fixtures
