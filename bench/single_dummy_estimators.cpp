// Samples per CPU second (user plus system) of the ten estimator choices on
// the start-up problem after the opening lead, the system share of that
// time, and how far a 1000 ms calculation runs past its budget in user plus
// system time (the GUI waits for it; the budget itself counts user time).
#include <cstdio>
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
#include "cpu_times.h"
#include "kestrin/cpu_clock.h"
#include "tests/hand_text.h"

namespace {

constexpr unsigned kBudgetMs = 1000;
constexpr double kHybridMix = 0.001;

using testing_support::hand;

struct Choice {
    const char* label;
    std::function<SingleDummySolver*(const SingleDummyProblem*)> make;
};

template <class Dual> SingleDummySolver* dual(const SingleDummyProblem* p, bool winLose) {
    auto* s = new Dual(p, std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>(), 1);
    if (winLose) s->method = &DualSolverSD::winLoseMethod;
    return s;
}

SingleDummySolver* hybrid(const SingleDummyProblem* p, bool winLose) {
    auto* s = new HybridDualMCSolver(p, std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>(),
                                     kHybridMix, 1);
    if (winLose) s->method = &DualSolverSD::winLoseMethod;
    return s;
}

SingleDummySolver* monteCarlo(const SingleDummyProblem* p, bool winLose) {
    auto* s = new MonteCarloSolver(p, std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>(), 1);
    if (winLose) s->evaluate = MonteCarloSolver::winLoseValue;
    return s;
}

}  // namespace

int main() {
    // Declarer AKQJT.Q43.KJT.32, dummy 98765.AK2.A98.AQ, 1NT; West leads a low club.
    SingleDummyProblem problem(hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0);
    problem.playCard(kestrin::packCard(kestrin::Clubs, kestrin::rankBitFromChar('4')));

    const std::vector<Choice> choices = {
        {"Monte Carlo tricks-based", [](auto p) { return monteCarlo(p, false); }},
        {"Monte Carlo win-lose", [](auto p) { return monteCarlo(p, true); }},
        {"Dual tricks-based", [](auto p) { return dual<DualSolverSD>(p, false); }},
        {"Dual win-lose", [](auto p) { return dual<DualSolverSD>(p, true); }},
        {"Dual Biggest Set tricks-based", [](auto p) { return dual<DualBiggestSet>(p, false); }},
        {"Dual Biggest Set win-lose", [](auto p) { return dual<DualBiggestSet>(p, true); }},
        {"DualSwap tricks-based", [](auto p) { return dual<DualSolverSwap>(p, false); }},
        {"DualSwap win-lose", [](auto p) { return dual<DualSolverSwap>(p, true); }},
        {"Hybrid tricks-based", [](auto p) { return hybrid(p, false); }},
        {"Hybrid win-lose", [](auto p) { return hybrid(p, true); }},
    };

    std::printf("%-32s %10s %12s %6s %12s\n", "solver", "samples", "per CPU s", "sys%", "overrun ms");
    bool withinBudget = true;
    bool systemShareMet = true;
    for (const Choice& c : choices) {
        std::unique_ptr<SingleDummySolver> solver(c.make(&problem));
        const CpuTimes start = processCpuTimes();
        solver->calculateFor(kBudgetMs);
        const CpuTimes used = processCpuTimes() - start;
        const unsigned samples = dynamic_cast<SingleDummySolverWithResults&>(*solver).samples;
        const double overrun = used.total() * 1000.0 - kBudgetMs;
        std::printf("%-32s %10u %12.1f %6.1f %12.0f\n", c.label, samples,
                    used.total() > 0 ? samples / used.total() : 0.0, used.systemPercent(), overrun);
        // One more sample (or pair) than the budget allows may end the run.
        if (overrun > kBudgetMs / 4.0) withinBudget = false;
        if (used.systemPercent() > kMaxSystemPercent) systemShareMet = false;
    }
    std::printf("1000 ms calculations %s their budget\n", withinBudget ? "stay within" : "overrun");
    std::printf("system CPU %s %.0f%% of user CPU for every solver\n", systemShareMet ? "within" : "above",
                kMaxSystemPercent);
    return withinBudget && systemShareMet ? 0 : 1;
}
