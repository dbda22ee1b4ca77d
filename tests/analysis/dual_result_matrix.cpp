// Result matrices of the Biggest-Set estimator and the compatible-subset search.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/result_matrix.h"
#include "kestrin/card.h"
#include "test_scale.h"

using kestrin::RootMoveList;

namespace {

// Heaviest subset of the candidates in which every two deals are compatible.
long double bruteForce(const std::vector<std::uint64_t>& masks, const std::vector<double>& weights,
                       std::uint64_t candidates) {
    std::vector<unsigned> members;
    for (std::uint64_t r = candidates; r; r &= r - 1) members.push_back(static_cast<unsigned>(__builtin_ctzll(r)));
    long double best = 0;
    for (std::uint64_t pick = 0; pick < (std::uint64_t{1} << members.size()); ++pick) {
        std::uint64_t chosen = 0;
        long double sum = 0;
        for (std::size_t i = 0; i < members.size(); ++i)
            if (pick >> i & 1) {
                chosen |= std::uint64_t{1} << members[i];
                sum += weights[members[i]];
            }
        bool compatible = true;
        for (std::size_t i = 0; i < members.size() && compatible; ++i)
            if (pick >> i & 1) compatible = (masks[members[i]] & chosen) == chosen;
        if (compatible) best = std::max(best, sum);
    }
    return best;
}

// A symmetric compatibility graph where every deal counts on its own.
std::vector<std::uint64_t> randomGraph(std::mt19937_64& rng, unsigned n, double density) {
    std::bernoulli_distribution edge(density);
    std::vector<std::uint64_t> masks(n, 0);
    for (unsigned j = 0; j < n; ++j) {
        masks[j] |= std::uint64_t{1} << j;
        for (unsigned k = j + 1; k < n; ++k)
            if (edge(rng)) {
                masks[j] |= std::uint64_t{1} << k;
                masks[k] |= std::uint64_t{1} << j;
            }
    }
    return masks;
}

RootMoveList listOf(std::initializer_list<int> values) {
    RootMoveList list;
    std::uint8_t suit = 0;
    for (int v : values) {
        list.end->card = kestrin::rankDeuce;
        list.end->group = kestrin::rankDeuce;
        list.end->suit = suit++;
        list.end->value = v;
        ++list.end;
    }
    return list;
}

double meanOf(const Results& r, int suit) {
    const ResultEntry& e = r[resultIndex(suit, kestrin::rankDeuce)];
    return e.sum / e.weight;
}

}  // namespace

TEST(BestSubsetWeight, MatchesBruteForceOnSmallGraphs) {
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> weight(0.1, 3.0);
    const int cases = testing_support::scaled(400);
    for (int i = 0; i < cases; ++i) {
        const unsigned n = 1 + static_cast<unsigned>(rng() % 12);
        const double density = (rng() % 10) / 10.0;
        const auto masks = randomGraph(rng, n, density);
        std::vector<double> weights(n);
        for (double& w : weights) w = weight(rng);
        const std::uint64_t candidates = rng() & ((std::uint64_t{1} << n) - 1);
        EXPECT_NEAR(static_cast<double>(bestSubsetWeight(masks, weights, candidates)),
                    static_cast<double>(bruteForce(masks, weights, candidates)), 1e-9)
            << "n " << n << " density " << density << " candidates " << candidates;
    }
}

TEST(BestSubsetWeight, StepBudgetStillGivesACompatibleSet) {
    std::mt19937_64 rng(5);
    // Small graphs: a budget of one step answers at most the exact weight,
    // and at least one candidate's.
    for (int i = 0; i < 50; ++i) {
        const unsigned n = 4 + static_cast<unsigned>(rng() % 9);
        const auto masks = randomGraph(rng, n, 0.5);
        const std::vector<double> weights(n, 1.0);
        const std::uint64_t all = (std::uint64_t{1} << n) - 1;
        const long double budgeted = bestSubsetWeight(masks, weights, all, 1);
        EXPECT_LE(budgeted, bruteForce(masks, weights, all));
        EXPECT_GE(budgeted, 1.0L);
    }
    // A full dense batch finishes within the default budget.
    const auto masks = randomGraph(rng, static_cast<unsigned>(kBatchDeals), 0.5);
    const std::vector<double> weights(kBatchDeals, 1.0);
    const long double w = bestSubsetWeight(masks, weights, (std::uint64_t{1} << kBatchDeals) - 1);
    EXPECT_GE(w, 2.0L);
    EXPECT_LE(w, static_cast<long double>(kBatchDeals));
}

TEST(ResultMatrixWinLoose, BiggestCompatibleSetOfThreeDeals) {
    // The card makes on each deal alone and on pairs (0, 1) and (1, 2), not (0, 2).
    ResultMatrixWinLoose matrix(listOf({1, 1}));
    matrix.addDeal(listOf({1, 1}));
    matrix.addPairResult(listOf({1, 1}));  // deals 0 and 1
    matrix.addDeal(listOf({1, 0}));
    matrix.addPairResult(listOf({0, 0}));  // deals 0 and 2
    matrix.addPairResult(listOf({1, 0}));  // deals 1 and 2
    Results results{};
    matrix.addToResults(results, {1, 1, 1}, listOf({1, 1}), 0);
    EXPECT_DOUBLE_EQ(meanOf(results, 0), 2.0 / 3.0);
    EXPECT_EQ(results[resultIndex(0, kestrin::rankDeuce)].weight, 9.0);
    // The second card is compatible on deals 0 and 1 only.
    EXPECT_DOUBLE_EQ(meanOf(results, 1), 2.0 / 3.0);
}

TEST(ResultMatrixWinLoose, SkippedWeightDilutesAndEmptyWeightCreditsNothing) {
    ResultMatrixWinLoose matrix(listOf({1}));
    Results results{};
    matrix.addToResults(results, {2}, listOf({1}), 2);
    EXPECT_DOUBLE_EQ(meanOf(results, 0), 0.5);

    Results untouched{};
    ResultMatrixWinLoose weightless(listOf({1}));
    weightless.addDeal(listOf({1}));
    weightless.addPairResult(listOf({1}));
    weightless.addToResults(untouched, {0, 0}, listOf({1}), 0);
    EXPECT_EQ(untouched[resultIndex(0, kestrin::rankDeuce)].weight, 0);
    EXPECT_FALSE(std::isnan(untouched[resultIndex(0, kestrin::rankDeuce)].sum));
}

TEST(ResultMatrixWinLoose, ClearStartsANewBatch) {
    ResultMatrixWinLoose matrix(listOf({0}));
    matrix.addDeal(listOf({0}));
    matrix.addPairResult(listOf({0}));
    matrix.clear(listOf({1}));
    ASSERT_EQ(matrix.rows[0].size(), 1u);
    EXPECT_EQ(matrix.rows[0][0], 1u);
    EXPECT_EQ(matrix.pairIndex, 0u);
}

TEST(ResultMatrixTrickBased, ExpectedTricksOverLevels) {
    // Group 0: 3 tricks on deal 0, 2 on deal 1, 2 on the pair.
    // Level 3: only deal 0 (weight 1); level 2: both (weight 2): 3 x 1 + 2 x 1 = 5.
    // Group 1: 0 everywhere.
    ResultMatrixTrickBased matrix(listOf({3, 0}));
    matrix.addDeal(listOf({2, 0}));
    matrix.addPairResult(listOf({2, 0}));
    Results results{};
    matrix.addToResults(results, {1, 1}, listOf({3, 0}), 0);
    EXPECT_DOUBLE_EQ(meanOf(results, 0), 2.5);
    EXPECT_EQ(results[resultIndex(0, kestrin::rankDeuce)].weight, 4.0);
    EXPECT_DOUBLE_EQ(meanOf(results, 1), 0.0);
    EXPECT_EQ(matrix.rows[0].levels, (std::set<int>{2, 3}));
}

TEST(ResultMatrixTrickBased, IncompatibleDealsCountOnlyTheBiggerSet) {
    // Both deals give 3 alone but the pair only 1: at level 3 one deal, at
    // level 1 both: 3 x 2 + 1 x (3 - 2) = 7 over weight 3.
    ResultMatrixTrickBased matrix(listOf({3}));
    matrix.addDeal(listOf({3}));
    matrix.addPairResult(listOf({1}));
    Results results{};
    matrix.addToResults(results, {2, 1}, listOf({3}), 0);
    EXPECT_DOUBLE_EQ(meanOf(results, 0), 7.0 / 3.0);
}
