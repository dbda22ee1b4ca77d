/*
 * Builds shared inputs for the single-dummy estimator tests. cards turns rank letters into a
 * one-suit card set, and FourCardProblem uses it to hold a fixed four-card ending. That ending can
 * come out as a problem with either defender hidden, or as the full deal. solverChoices pairs each
 * of ten display names with a factory that builds a solver from a problem and a dealer factory.
 * The dual and hybrid helpers switch a solver to win-lose scoring by assigning its method member.
 */
#pragma once
// Small problems for the Dual estimators' tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/dual_biggest_set.h"
#include "analysis/dual_solver.h"
#include "analysis/dual_swap.h"
#include "analysis/hybrid_solver.h"
#include "analysis/monte_carlo_solver.h"
#include "analysis/single_dummy_problem.h"

namespace dual_test {

// "AKQ2" style ranks of one suit as a card set.
inline kestrin::CardSet cards(int suit, const char* ranks) {
    kestrin::CardSet set = 0;
    // Each character adds one rank bit of the given suit, and the loop stops at the terminating
    // NUL, so an empty string yields the empty set; cards(3, "AK") sets two bits of suit 3.
    for (; *ranks; ++ranks) set |= kestrin::suitSet(suit, kestrin::rankBitFromChar(*ranks));
    return set;
}

// Four cards a hand, no trump, South to lead; 3NT with seven tricks won, so
// two of the last four make. East and West as given, unknown the rest.
struct FourCardProblem {
    kestrin::CardSet north = cards(3, "AK") | cards(2, "Q") | cards(0, "2");
    kestrin::CardSet south = cards(3, "32") | cards(2, "A") | cards(1, "A");
    kestrin::CardSet east = cards(3, "QJ") | cards(2, "K") | cards(1, "K");
    kestrin::CardSet west = cards(3, "T9") | cards(2, "J") | cards(0, "A");

    // Every defender card known when knownEast and knownWest both hold.
    SingleDummyProblem make(bool knownEast, bool knownWest) const {
        SingleDummyProblem p(south, north, 0);
        // A hidden defender gets an empty hand here, and its real cards go into the unknown pool
        // on the next line.
        p.hands[kestrin::East] = knownEast ? east : 0;
        p.hands[kestrin::West] = knownWest ? west : 0;
        // With both flags false, all eight East and West cards are unknown; with both true, the
        // unknown set is empty.
        p.setUnknownCards((knownEast ? 0 : east) | (knownWest ? 0 : west));
        p.setFirstLeader(kestrin::South);
        p.trump = kestrin::NoTrump;
        p.level = 2;
        p.tricksTaken = 7;
        return p;
    }
    kestrin::Hands deal() const {
        // Value-initialised so the deal starts empty before each seat is filled.
        kestrin::Hands h{};
        h[kestrin::North] = north;
        h[kestrin::East] = east;
        h[kestrin::South] = south;
        h[kestrin::West] = west;
        return h;
    }
};

inline std::shared_ptr<CardsDealer::Factory> plainFactory() {
    return std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>();
}

// The ten solver choices, as the problem dialog builds them.
struct SolverChoice {
    std::string fullName;
    std::function<std::unique_ptr<SingleDummySolver>(const SingleDummyProblem*,
                                                     std::shared_ptr<CardsDealer::Factory>)>
        make;
};

// Dual must accept this constructor signature and have a method member that can take
// DualSolverSD::winLoseMethod, since every dual choice goes through here.
template <class Dual> std::unique_ptr<SingleDummySolver> dual(const SingleDummyProblem* p,
                                                              std::shared_ptr<CardsDealer::Factory> f,
                                                              bool winLose) {
    auto solver = std::make_unique<Dual>(p, std::move(f), 1u);
    // Without winLose the solver keeps whatever method its constructor chose, which gives the
    // tricks-based variants.
    if (winLose) solver->method = &DualSolverSD::winLoseMethod;
    return solver;
}

inline std::unique_ptr<SingleDummySolver> hybrid(const SingleDummyProblem* p,
                                                 std::shared_ptr<CardsDealer::Factory> f, bool winLose) {
    // The 0.001 passed here matches the "Hybrid 0.001" names in solverChoices.
    auto solver = std::make_unique<HybridDualMCSolver>(p, std::move(f), 0.001, 1u);
    if (winLose) solver->method = &DualSolverSD::winLoseMethod;
    return solver;
}

inline std::vector<SolverChoice> solverChoices() {
    using P = const SingleDummyProblem*;
    using F = std::shared_ptr<CardsDealer::Factory>;
    return {
        {"Monte Carlo tricks-based", [](P p, F f) { return std::make_unique<MonteCarloSolver>(p, f, 1u); }},
        {"Monte Carlo win-lose",
         [](P p, F f) {
             auto s = std::make_unique<MonteCarloSolver>(p, f, 1u);
             // Monte Carlo solvers switch to win-lose scoring through their evaluate member, not
             // through method as the dual solvers do.
             s->evaluate = MonteCarloSolver::winLoseValue;
             return s;
         }},
        {"Dual tricks-based", [](P p, F f) { return dual<DualSolverSD>(p, f, false); }},
        {"Dual win-lose", [](P p, F f) { return dual<DualSolverSD>(p, f, true); }},
        {"Dual Biggest-Set tricks-based", [](P p, F f) { return dual<DualBiggestSet>(p, f, false); }},
        {"Dual Biggest-Set win-lose", [](P p, F f) { return dual<DualBiggestSet>(p, f, true); }},
        {"Dual Swap tricks-based", [](P p, F f) { return dual<DualSolverSwap>(p, f, false); }},
        {"Dual Swap win-lose", [](P p, F f) { return dual<DualSolverSwap>(p, f, true); }},
        {"Hybrid 0.001 tricks-based", [](P p, F f) { return hybrid(p, f, false); }},
        {"Hybrid 0.001 win-lose", [](P p, F f) { return hybrid(p, f, true); }},
    };
}

}  // namespace dual_test
