// Loading a dealt layout into a double-dummy solver at a point of the play.
#include "analysis/single_dummy_problem.h"
#include "kestrin/dd_solver.h"

using kestrin::CardSet;

void SingleDummyProblem::loadFrom(kestrin::DDSolver& solver, int from) const {
    solver.trump = trump;
    kestrin::Hands& deal = solver.hands.hands;
    const int n = static_cast<int>(played.size());
    returnPlayedCards(deal, from, n);
    const CardSet remaining = deal.allCards();
    // The prepared hands start at the trick holding card `from`; the cards
    // already played to it are not remaining.
    returnPlayedCards(deal, from - (from & 3), from);
    solver.hands.prepare();
    solver.setPosition(remaining);
}

void SingleDummyProblem::loadPosition(kestrin::DDSolver& solver) const {
    loadFrom(solver, static_cast<int>(played.size()));
}

void SingleDummyProblem::loadPositionAt(kestrin::DDSolver& solver, std::int8_t k) const {
    // An index outside the history would read past the played cards.
    const int n = static_cast<int>(played.size());
    loadFrom(solver, k < 0 ? 0 : (k > n ? n : k));
}

void SingleDummyProblem::dealInto(kestrin::DDSolver& solver, std::mt19937_64& rng) const {
    kestrin::Hands& deal = solver.hands.hands;
    deal[dummySeat] = hands[dummySeat];
    deal[declarerSeat] = hands[declarerSeat];
    dealHidden(deal[kestrin::West], deal[kestrin::East], rng);
    loadPosition(solver);
}

void SingleDummyProblem::dealIntoAt(kestrin::DDSolver& solver, std::mt19937_64& rng, std::int8_t k) const {
    kestrin::Hands& deal = solver.hands.hands;
    deal[dummySeat] = hands[dummySeat];
    deal[declarerSeat] = hands[declarerSeat];
    dealHidden(deal[kestrin::West], deal[kestrin::East], rng);
    loadPositionAt(solver, k);
}

void SingleDummyProblem::dealFromHands(kestrin::DDSolver& solver, const kestrin::Hands& given,
                                       std::mt19937_64& rng) const {
    kestrin::Hands& deal = solver.hands.hands;
    deal = given;
    swapRandomCards(deal[kestrin::West], deal[kestrin::East], rng);
    loadPosition(solver);
}
