/*
 * Builds the inputs shared by the analysis tests: card sets and packed cards from text, the
 * start-up problem, and a field-by-field equality of two problems. play and playRandomly drive a
 * SingleDummyProblem through playCard, the second choosing among the cards that possibleCards and
 * canPlaySuit allow for the seat on play. Position copies a DDSolver's loaded fields at
 * construction, so two loads can be compared with or without the prepared hands.
 */
#pragma once
// Small builders shared by the analysis tests.
#include <string>

#include "analysis/single_dummy_problem.h"
#include "kestrin/card.h"
#include "kestrin/hand_notation.h"

namespace fixtures {

// A hand in dot notation, spades first.
inline kestrin::CardSet hand(const std::string& text) {
    // out starts empty, so the result holds only the cards parseCardSet adds from text.
    kestrin::CardSet out = 0;
    kestrin::parseCardSet(out, text, 0, true, false);
    return out;
}

// A card such as "SA" or "H7", packed as suit | rank << 16.
inline std::uint32_t card(const char* text) {
    // Only text[0], the suit letter, and text[1], the rank character, are read, so every rank is
    // one character, as in HT.
    return kestrin::packCard(kestrin::suitFromChar(text[0]), kestrin::rankBitFromChar(text[1]));
}

inline kestrin::CardSet cardSet(const char* text) {
    // Packing and unpacking turns one card into a one-card CardSet, the form used in set
    // comparisons.
    return kestrin::cardSetOf(kestrin::unpackCard(card(text)));
}

// The program's start-up problem.
inline SingleDummyProblem defaultProblem() {
    // A zero unknown set makes the problem count every card outside the two hands as unknown, the
    // 26 cards of kDefaultUnknown in the problem tests.
    return SingleDummyProblem(hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0);
}

// Compares every field that play and undo change, including the history vectors unknownCards and
// leaders element by element, so a test can check that an undo restores a state exactly.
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

// Nothing is checked here: each card goes to playCard in the listed order, whoever is on play.
inline void play(SingleDummyProblem& problem, std::initializer_list<const char*> cards) {
    for (const char* c : cards) problem.playCard(card(c));
}

}  // namespace fixtures

#include <random>
#include <vector>

#include "kestrin/dd_solver.h"

namespace fixtures {

// Plays `cards` random legal cards on the problem.
inline void playRandomly(SingleDummyProblem& p, std::mt19937_64& rng, int cards) {
    // Each step collects, for the seat on play, every possible card in a suit it may play, then
    // picks one by rng() modulo the count, so the sequence depends only on the seed.
    for (int i = 0; i < cards; ++i) {
        const int seat = p.seatOnPlay();
        std::vector<std::uint32_t> legal;
        const kestrin::CardSet possible = p.possibleCards(seat);
        for (int s = 0; s < 4; ++s) {
            if (!p.canPlaySuit(s)) continue;
            // m &= m - 1 clears the lowest set bit, so each rank in the suit is pushed once,
            // lowest first.
            for (unsigned m = kestrin::suitOf(possible, s); m; m &= m - 1)
                legal.push_back(kestrin::packCard(s, kestrin::lowestRank(m)));
        }
        // With no candidate the play stops early, fewer than cards are played, and no modulo by
        // zero is taken.
        if (legal.empty()) return;
        p.playCard(legal[rng() % legal.size()]);
    }
}

// The solver's position fields, for comparing two loads.
struct Position {
    kestrin::Hands prepared;
    kestrin::CardSet remaining;
    std::uint64_t key;
    int cardsLeft;
    int trump;

    // The snapshot copies the solver's fields, so later loads into the same solver leave it
    // unchanged.
    explicit Position(const kestrin::DDSolver& s)
        : prepared(s.hands.hands), remaining(s.remaining), key(s.suitLengthKey), cardsLeft(s.cardsLeft),
          trump(s.trump) {}
    // Compares everything except the prepared hands, for two loads whose hands may be laid out
    // differently.
    bool samePlay(const Position& o) const {
        return remaining == o.remaining && key == o.key && cardsLeft == o.cardsLeft && trump == o.trump;
    }
    bool operator==(const Position& o) const {
        for (int p = 0; p < 4; ++p)
            if (prepared[p] != o.prepared[p]) return false;
        return samePlay(o);
    }
};

}  // namespace fixtures
