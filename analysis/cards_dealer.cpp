/*
 * Implements the steps all dealers share and two concrete dealers. A plain deal fills a solver
 * with a random completion of the problem and returns the deal's weight. A modified deal first
 * copies dummy's and declarer's known hands into the solver's deal, then lets the modifier
 * complete it, and then loads the position. SimpleW1Dealer loads at the current position and
 * returns 1. WFromHistoryDealer loads at the start of play and returns the history weight.
 */
#include "analysis/cards_dealer.h"

#include "analysis/single_dummy_problem.h"
#include "kestrin/dd_solver.h"

namespace {
constexpr int kThirdDivisor = 3;
}  // namespace

// Maps the kThirdOfPlay value (-1) to a third of the played cards, using integer division: 14
// played cards give 4. Any other value, 0 and 52 included, comes back unchanged.
std::int8_t historyQuickCards(const SingleDummyProblem& problem, std::int8_t quickCards) {
    if (quickCards == WFromHistoryDealer::kThirdOfPlay)
        return static_cast<std::int8_t>(problem.played.size() / kThirdDivisor);
    return quickCards;
}

void CardsDealer::applyModifier(kestrin::DDSolver& solver, const Modifier& modifier) {
    kestrin::Hands& deal = solver.hands.hands;
    // The known hands are reset from the problem before every modifier call, so whatever an
    // earlier deal left in the solver for these seats never reaches the modifier.
    deal[dummySeat] = problem->hands[dummySeat];
    deal[declarerSeat] = problem->hands[declarerSeat];
    // An empty modifier throws here, after the two known hands have already been written into the
    // solver.
    if (!modifier) throw std::bad_function_call();
    modifier(deal, *this);
}

void CardsDealer::modifyAndLoad(kestrin::DDSolver& solver, const Modifier& modifier) {
    applyModifier(solver, modifier);
    problem->loadPosition(solver);
}

void CardsDealer::modifyAndLoadAt(kestrin::DDSolver& solver, const Modifier& modifier, std::int8_t k) {
    applyModifier(solver, modifier);
    problem->loadPositionAt(solver, k);
}

long double SimpleW1Dealer::deal(kestrin::DDSolver& solver) {
    problem->dealInto(solver, *rng);
    return 1.0L;
}

long double SimpleW1Dealer::dealModified(kestrin::DDSolver& solver, const Modifier& modifier) {
    modifyAndLoad(solver, modifier);
    return 1.0L;
}

long double WFromHistoryDealer::deal(kestrin::DDSolver& solver) {
    // Loading at position 0 is needed because historyWeight plays every card of the history on
    // this solver as it weighs them.
    problem->dealIntoAt(solver, *rng, 0);
    return problem->historyWeight(solver, historyQuickCards(*problem, quickCards));
}

long double WFromHistoryDealer::dealModified(kestrin::DDSolver& solver, const Modifier& modifier) {
    modifyAndLoadAt(solver, modifier, 0);
    return problem->historyWeight(solver, historyQuickCards(*problem, quickCards));
}
