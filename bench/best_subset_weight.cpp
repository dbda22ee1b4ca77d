// Time per call of the Biggest-Set estimator's compatible-subset search on
// full random batches of 62 deals, from sparse to nearly complete
// compatibility. The sum of the answers per density shows that a faster
// search still finds the same sets.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "analysis/result_matrix.h"
#include "kestrin/cpu_clock.h"

namespace {

constexpr int kBatchesPerDensity = 200;
// Each batch is timed this often and its fastest run kept, so that a
// preempted run does not pass for a slow batch.
constexpr int kRunsPerBatch = 3;
constexpr double kWorstGoalMs = 5.0;
constexpr double kDensities[] = {0.50, 0.80, 0.90, 0.95, 0.99};

double threadCpuMs() { return static_cast<double>(kestrin::threadCpuSeconds()) * 1e3; }

// Every deal counts alone; two deals are compatible with the given chance.
std::vector<std::uint64_t> randomBatch(std::mt19937_64& rng, double density) {
    std::bernoulli_distribution edge(density);
    std::vector<std::uint64_t> masks(kBatchDeals, 0);
    for (unsigned j = 0; j < kBatchDeals; ++j) {
        masks[j] |= std::uint64_t{1} << j;
        for (unsigned k = j + 1; k < kBatchDeals; ++k)
            if (edge(rng)) {
                masks[j] |= std::uint64_t{1} << k;
                masks[k] |= std::uint64_t{1} << j;
            }
    }
    return masks;
}

struct Figures {
    double medianMs, worstMs;
    long double answers;
};

Figures timeBatches(double density, bool unitWeights) {
    std::mt19937_64 rng(static_cast<std::uint64_t>(density * 1000) + (unitWeights ? 0 : 7));
    std::uniform_real_distribution<double> weight(0.05, 1.0);
    const std::uint64_t all = (std::uint64_t{1} << kBatchDeals) - 1;
    std::vector<double> times;
    long double answers = 0;
    for (int b = 0; b < kBatchesPerDensity; ++b) {
        const auto masks = randomBatch(rng, density);
        std::vector<long double> weights(kBatchDeals, 1.0L);
        if (!unitWeights)
            for (long double& w : weights) w = weight(rng);
        double fastest = 1e300;
        long double answer = 0;
        for (int r = 0; r < kRunsPerBatch; ++r) {
            const double start = threadCpuMs();
            answer = bestSubsetWeight(masks, weights, all);
            fastest = std::min(fastest, threadCpuMs() - start);
        }
        times.push_back(fastest);
        answers += answer;
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back(), answers};
}

}  // namespace

int main() {
    std::printf("%-8s %-8s %12s %12s %14s\n", "density", "weights", "median ms", "worst ms", "sum of answers");
    double worst = 0;
    for (double density : kDensities)
        for (bool unit : {true, false}) {
            const Figures f = timeBatches(density, unit);
            worst = std::max(worst, f.worstMs);
            std::printf("%-8.2f %-8s %12.3f %12.3f %14.4Lf\n", density, unit ? "1" : "random", f.medianMs, f.worstMs,
                        f.answers);
        }
    std::printf("worst 62-deal batch %.3f ms: %s the %.0f ms goal\n", worst, worst < kWorstGoalMs ? "within" : "over",
                kWorstGoalMs);
    return worst < kWorstGoalMs ? 0 : 1;
}
