/*
 * Builds the two tables the problem dialog chooses from. Each solver entry allocates a new
 * estimator for the problem with the given dealer factory and thread count and hands the raw
 * pointer to the caller. Each estimator entry makes a dealer factory: a plain or history-weighted
 * one when the constraint is empty, else its Lua counterpart. The estimator table follows the
 * EstimatorItem order, so an item indexes it directly.
 */
#include "gui/solver_choices.h"

#include <thread>

#include "analysis/dual_biggest_set.h"
#include "analysis/dual_solver.h"
#include "analysis/dual_swap.h"
#include "analysis/hybrid_solver.h"
#include "analysis/lua_dealers.h"
#include "analysis/monte_carlo_solver.h"

namespace {

// Tricks-based solvers keep whatever method or evaluation the constructor sets.
template <class Solver>
SingleDummySolver* tricksBased(SingleDummyProblem& problem,
                               std::shared_ptr<CardsDealer::Factory> factory, unsigned threads) {
    return new Solver(&problem, std::move(factory), threads);
}

// Used for the three dual solvers; win-lose differs from tricks-based only by the method pointer
// set after construction.
template <class Solver>
SingleDummySolver* dualWinLose(SingleDummyProblem& problem,
                               std::shared_ptr<CardsDealer::Factory> factory, unsigned threads) {
    auto* solver = new Solver(&problem, std::move(factory), threads);
    solver->method = &DualSolverSD::winLoseMethod;
    return solver;
}

// Monte Carlo switches to win-lose through its evaluate function rather than a method pointer.
SingleDummySolver* monteCarloWinLose(SingleDummyProblem& problem,
                                     std::shared_ptr<CardsDealer::Factory> factory,
                                     unsigned threads) {
    auto* solver = new MonteCarloSolver(&problem, std::move(factory), threads);
    solver->evaluate = MonteCarloSolver::winLoseValue;
    return solver;
}

// Both Hybrid entries pass hybridMixFactor as the share of Monte Carlo samples.
SingleDummySolver* hybridTricks(SingleDummyProblem& problem,
                                std::shared_ptr<CardsDealer::Factory> factory, unsigned threads) {
    return new HybridDualMCSolver(&problem, std::move(factory), hybridMixFactor, threads);
}

SingleDummySolver* hybridWinLose(SingleDummyProblem& problem,
                                 std::shared_ptr<CardsDealer::Factory> factory, unsigned threads) {
    auto* solver = new HybridDualMCSolver(&problem, std::move(factory), hybridMixFactor, threads);
    solver->method = &DualSolverSD::winLoseMethod;
    return solver;
}

// No constraint uses the simple dealer; any non-empty text is handed to the Lua dealer as its
// constraint.
std::shared_ptr<CardsDealer::Factory> plainOrLua(const std::string& constraint) {
    if (constraint.empty()) return std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>();
    return std::make_shared<LuaCardsDealer::Factory>(constraint);
}

// The quickCards value is fixed per table entry at compile time.
template <signed char quickCards>
std::shared_ptr<CardsDealer::Factory> weighted(const std::string& constraint) {
    if (constraint.empty())
        return std::make_shared<CardsDealer::WeightFactory<WFromHistoryDealer>>(quickCards);
    return std::make_shared<LuaCardsWFromHistoryDealer::Factory>(constraint, quickCards);
}

}  // namespace

// Keeps the accurate item's -1 tied to the dealer's own third-of-play value, so changing either
// side breaks the build.
static_assert(accurateQuickCards == WFromHistoryDealer::kThirdOfPlay,
              "\"accurate\" weighs a third of the played cards");

// Entries alternate tricks-based and win-lose for each of the five kinds; the text is the choice
// item's words.
const SolverChoice solverChoices[solverChoiceCount] = {
    {"Monte Carlo tricks-based", tricksBased<MonteCarloSolver>},
    {"Monte Carlo win-lose", monteCarloWinLose},
    {"Dual tricks-based", tricksBased<DualSolverSD>},
    {"Dual win-lose", dualWinLose<DualSolverSD>},
    {"Dual Biggest Set tricks-based", tricksBased<DualBiggestSet>},
    {"Dual Biggest Set win-lose", dualWinLose<DualBiggestSet>},
    {"DualSwap tricks-based", tricksBased<DualSolverSwap>},
    {"DualSwap win-lose", dualWinLose<DualSolverSwap>},
    {"Hybrid tricks-based", hybridTricks},
    {"Hybrid win-lose", hybridWinLose},
};

const EstimatorChoice estimatorChoices[estimatorChoiceCount] = {
    {"none", plainOrLua},
    {"fast", weighted<fastQuickCards>},
    {"accurate", weighted<accurateQuickCards>},
    {"very accurate", weighted<veryAccurateQuickCards>},
};

// hardware_concurrency returns 0 when the count cannot be determined.
unsigned estimatorThreadCount() {
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : count;
}
