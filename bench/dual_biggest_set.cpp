// The Biggest-Set estimator on fixed seeds, so that two builds sample the
// same deals: samples per CPU second (user plus system) over a fixed number of samples, and how
// far a 1000 ms calculation runs past its budget (crediting the last batch
// happens after the timer has said stop).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "analysis/dual_biggest_set.h"
#include "analysis/single_dummy_problem.h"
#include "cpu_times.h"
#include "kestrin/cpu_clock.h"
#include "tests/hand_text.h"

namespace {

constexpr unsigned kSeeds = 5;
constexpr unsigned kSamplesPerRun = 1500;
constexpr double kBudgetSeconds = 1.0;
// A one-second calculation may end this much late.
constexpr double kMostOverrun = 0.05;

using testing_support::hand;

std::unique_ptr<DualBiggestSet> estimator(const SingleDummyProblem& problem, bool winLose) {
    auto s = std::make_unique<DualBiggestSet>(&problem,
                                              std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>(), 1);
    if (winLose) s->method = &DualSolverSD::winLoseMethod;
    return s;
}

struct Point {
    const char* label;
    int level;  // contract level minus one
};

}  // namespace

int main() {
    // The start-up problem after West's low club lead (as in the estimator
    // bench), and the same cards in 6NT, where the slam makes on some deals
    // only and the batches are far from all compatible.
    const Point points[] = {{"1NT", 0}, {"6NT", 5}};
    std::printf("%-6s %-12s %12s %18s %18s\n", "point", "method", "per CPU s", "median overrun ms",
                "worst overrun ms");
    bool withinBudget = true;
    for (const Point& point : points) {
        SingleDummyProblem problem(hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0);
        problem.level = static_cast<std::int8_t>(point.level);
        problem.playCard(kestrin::packCard(kestrin::Clubs, kestrin::rankBitFromChar('4')));
        for (bool winLose : {false, true}) {
            unsigned samples = 0;
            double used = 0;
            std::vector<double> overruns;
            for (unsigned seed = 1; seed <= kSeeds; ++seed) {
                auto counted = estimator(problem, winLose);
                Results table{};
                unsigned n = 0;
                IterationCounter counter(kSamplesPerRun);
                const CpuTimes start = processCpuTimes();
                counted->calculateInThread(table, n, counter, seed);
                used += (processCpuTimes() - start).total();
                samples += n;

                auto timed = estimator(problem, winLose);
                Results timedTable{};
                unsigned m = 0;
                // The budget counts user time only, so the overrun does too.
                const CpuTimes begin = processCpuTimes();
                ThreadSaftyTimer timer(static_cast<double>(processUserSeconds()) + kBudgetSeconds);
                timed->calculateInThread(timedTable, m, timer, seed);
                overruns.push_back((processCpuTimes() - begin).user - kBudgetSeconds);
            }
            std::sort(overruns.begin(), overruns.end());
            const double worst = overruns.back();
            if (worst > kMostOverrun * kBudgetSeconds) withinBudget = false;
            std::printf("%-6s %-12s %12.1f %18.1f %18.1f\n", point.label, winLose ? "win-lose" : "tricks-based",
                        samples / used, overruns[overruns.size() / 2] * 1e3, worst * 1e3);
        }
    }
    std::printf("1000 ms calculations %s their budget\n", withinBudget ? "stay within" : "overrun");
    return withinBudget ? 0 : 1;
}
