// Samples per CPU second (user plus system) of the ten estimator choices on
// the start-up problem after the opening lead, the system share of that time
// and the minor page faults, and how far a 1000 ms calculation runs past its
// budget in user plus system time (the GUI waits for it; the budget itself
// counts user time). Every estimator calculates as the GUI's does: a first
// calculation, then more on the same object, each after a reset as a played
// card does; the later ones are shown by their median. Two rows add a Lua
// constraint, whose calls (and the limits on them) are a dealer's main cost
// then. An argument runs only
// the solvers whose name contains it, so that one estimator can be measured
// in a process of its own.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/dual_biggest_set.h"
#include "analysis/dual_solver.h"
#include "analysis/dual_swap.h"
#include "analysis/hybrid_solver.h"
#include "analysis/lua_dealers.h"
#include "analysis/monte_carlo_solver.h"
#include "analysis/single_dummy_problem.h"
#include "cpu_times.h"
#include "kestrin/cpu_clock.h"
#include "tests/hand_text.h"

namespace {

constexpr unsigned kBudgetMs = 1000;
constexpr double kHybridMix = 0.001;
// Calculations after the first one on each estimator.
constexpr int kLaterCalculations = 3;
// The defenders hold 7 points: this accepts about one West hand in three, so
// a deal costs a few constraint calls.
constexpr const char* kConstraint = "return W:hcp() >= 4";

using testing_support::hand;

struct Choice {
    const char* label;
    std::function<SingleDummySolver*(const SingleDummyProblem*)> make;
};

std::shared_ptr<CardsDealer::Factory> simple() {
    return std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>();
}
std::shared_ptr<CardsDealer::Factory> constrained() {
    return std::make_shared<LuaCardsDealer::Factory>(kConstraint);
}

template <class Dual>
SingleDummySolver* dual(const SingleDummyProblem* p, bool winLose,
                        std::shared_ptr<CardsDealer::Factory> factory = simple()) {
    auto* s = new Dual(p, std::move(factory), 1);
    if (winLose) s->method = &DualSolverSD::winLoseMethod;
    return s;
}

SingleDummySolver* hybrid(const SingleDummyProblem* p, bool winLose) {
    auto* s = new HybridDualMCSolver(p, simple(), kHybridMix, 1);
    if (winLose) s->method = &DualSolverSD::winLoseMethod;
    return s;
}

SingleDummySolver* monteCarlo(const SingleDummyProblem* p, bool winLose,
                              std::shared_ptr<CardsDealer::Factory> factory = simple()) {
    auto* s = new MonteCarloSolver(p, std::move(factory), 1);
    if (winLose) s->evaluate = MonteCarloSolver::winLoseValue;
    return s;
}

// One calculation's samples and the CPU time and faults it took.
struct Calculation {
    unsigned samples = 0;
    CpuTimes used;

    double perSecond() const { return used.total() > 0 ? samples / used.total() : 0.0; }
};

// The calculation whose system share is the median (the lower middle one of an even count).
Calculation medianOf(const Calculation* first, const Calculation* last) {
    std::vector<Calculation> sorted(first, last);
    std::sort(sorted.begin(), sorted.end(), [](const Calculation& a, const Calculation& b) {
        return a.used.systemPercent() < b.used.systemPercent();
    });
    return sorted[(sorted.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const char* only = argc > 1 ? argv[1] : nullptr;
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
        {"Monte Carlo tricks-based, Lua", [](auto p) { return monteCarlo(p, false, constrained()); }},
        {"Dual tricks-based, Lua", [](auto p) { return dual<DualSolverSD>(p, false, constrained()); }},
    };

    std::printf("%-30s | %-29s | %-29s | %s\n", "", "first calculation", "later calculations (median)",
                "");
    std::printf("%-30s | %9s %7s %5s %6s | %9s %7s %5s %6s | %s\n", "solver", "samples", "per CPU", "sys%",
                "faults", "samples", "per CPU", "sys%", "faults", "overrun ms");
    bool withinBudget = true;
    bool firstShareMet = true;
    bool systemShareMet = true;
    for (const Choice& c : choices) {
        if (only && !std::strstr(c.label, only)) continue;
        std::unique_ptr<SingleDummySolver> solver(c.make(&problem));
        auto& counted = dynamic_cast<SingleDummySolverWithResults&>(*solver);
        Calculation runs[1 + kLaterCalculations];
        double overrun = 0;
        for (Calculation& run : runs) {
            solver->reset();
            const CpuTimes start = processCpuTimes();
            solver->calculateFor(kBudgetMs);
            run = {counted.samples, processCpuTimes() - start};
            overrun = std::max(overrun, run.used.total() * 1000.0 - kBudgetMs);
        }
        const Calculation& first = runs[0];
        const Calculation later = medianOf(runs + 1, runs + 1 + kLaterCalculations);
        std::printf("%-30s | %9u %7.0f %5.1f %6ld | %9u %7.0f %5.1f %6ld | %.0f\n", c.label, first.samples,
                    first.perSecond(), first.used.systemPercent(), first.used.minorFaults, later.samples,
                    later.perSecond(), later.used.systemPercent(), later.used.minorFaults, overrun);
        // One more sample (or pair) than the budget allows may end the run.
        if (overrun > kBudgetMs / 4.0) withinBudget = false;
        if (first.used.systemPercent() > kMaxSystemPercent) firstShareMet = false;
        if (later.used.systemPercent() > kMaxSystemPercent) systemShareMet = false;
    }
    std::printf("1000 ms calculations %s their budget\n", withinBudget ? "stay within" : "overrun");
    std::printf("system CPU %s %.0f%% of user CPU in %s solver's later calculations\n",
                systemShareMet ? "within" : "above", kMaxSystemPercent, systemShareMet ? "every" : "some");
    // The first calculation of a process touches every page of its solvers
    // for the first time; it is shown, the goal is the GUI's further clicks.
    std::printf("(first calculations: %s %.0f%% in %s solver)\n", firstShareMet ? "within" : "above",
                kMaxSystemPercent, firstShareMet ? "every" : "some");
    return withinBudget && systemShareMet ? 0 : 1;
}
