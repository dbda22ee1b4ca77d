// Result matrices of the Biggest-Set estimator and the compatible-subset search.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/result_matrix.h"
#include "kestrin/card.h"
#include "test_scale.h"

using kestrin::RootMoveList;
using Weights = std::vector<long double>;

namespace {

// Plain exhaustive search: every compatible set of the candidates is met
// once, grown by later candidates compatible with all deals chosen.
long double exhaustive(const std::vector<std::uint64_t>& masks, const Weights& weights,
                       std::uint64_t open, long double chosen = 0) {
    long double best = chosen;
    for (std::uint64_t r = open; r; r &= r - 1) {
        const unsigned j = static_cast<unsigned>(__builtin_ctzll(r));
        const std::uint64_t later = open & ~((std::uint64_t{2} << j) - 1);
        best = std::max(best, exhaustive(masks, weights, later & masks[j], chosen + weights[j]));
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
        Weights weights(n);
        for (long double& w : weights) w = weight(rng);
        const std::uint64_t candidates = rng() & ((std::uint64_t{1} << n) - 1);
        EXPECT_NEAR(static_cast<double>(bestSubsetWeight(masks, weights, candidates)),
                    static_cast<double>(exhaustive(masks, weights, candidates)), 1e-9)
            << "n " << n << " density " << density << " candidates " << candidates;
    }
}

TEST(BestSubsetWeight, FullBatchesOfJoinedParts) {
    // Deals of different parts are all compatible, so the biggest set of the
    // batch is the biggest set of every part together: full 62-deal batches
    // with a known answer, dense across parts and random within them.
    std::mt19937_64 rng(62);
    std::uniform_real_distribution<double> weight(0.05, 2.0);
    const int batches = testing_support::scaled(30);
    for (int b = 0; b < batches; ++b) {
        const double density = 0.1 + 0.8 * static_cast<double>(b % 9) / 8;
        std::vector<std::uint64_t> masks(kBatchDeals, 0);
        Weights weights(kBatchDeals, 1.0);
        if (b % 2)
            for (long double& w : weights) w = weight(rng);
        long double parts = 0;
        for (unsigned first = 0; first < kBatchDeals;) {
            const unsigned size = std::min<unsigned>(4 + static_cast<unsigned>(rng() % 9), kBatchDeals - first);
            const auto part = randomGraph(rng, size, density);
            const Weights partWeights(weights.begin() + first, weights.begin() + first + size);
            parts += exhaustive(part, partWeights, (std::uint64_t{1} << size) - 1);
            const std::uint64_t inside = ((std::uint64_t{1} << size) - 1) << first;
            for (unsigned j = 0; j < size; ++j)
                masks[first + j] = (part[j] << first) | (((std::uint64_t{1} << kBatchDeals) - 1) & ~inside);
            first += size;
        }
        EXPECT_NEAR(static_cast<double>(bestSubsetWeight(masks, weights, (std::uint64_t{1} << kBatchDeals) - 1)),
                    static_cast<double>(parts), 1e-9)
            << "batch " << b << " density within parts " << density;
    }
}

namespace {

struct KnownBatch {
    const char* name;
    std::vector<std::uint64_t> masks;
    Weights weights;
    long double biggest;
};

// n deals compatible except the given pairs.
std::vector<std::uint64_t> allBut(unsigned n, std::initializer_list<std::pair<unsigned, unsigned>> apart) {
    std::vector<std::uint64_t> masks(n, (std::uint64_t{1} << n) - 1);
    for (auto [j, k] : apart) {
        masks[j] &= ~(std::uint64_t{1} << k);
        masks[k] &= ~(std::uint64_t{1} << j);
    }
    return masks;
}

// Full batch whose deals 2i and 2i + 1 are incompatible: one of each pair.
std::vector<std::uint64_t> pairsApart() {
    std::vector<std::uint64_t> masks(kBatchDeals, (std::uint64_t{1} << kBatchDeals) - 1);
    for (unsigned j = 0; j < kBatchDeals; ++j) masks[j] &= ~(std::uint64_t{1} << (j ^ 1));
    return masks;
}

// Full batch split into two halves compatible within, not across.
std::vector<std::uint64_t> twoHalves() {
    const unsigned half = kBatchDeals / 2;
    const std::uint64_t low = (std::uint64_t{1} << half) - 1;
    std::vector<std::uint64_t> masks(kBatchDeals);
    for (unsigned j = 0; j < kBatchDeals; ++j) masks[j] = j < half ? low : low << half;
    return masks;
}

Weights pairWeights() {
    Weights weights(kBatchDeals);
    for (unsigned j = 0; j < kBatchDeals; ++j) weights[j] = j % 2 ? 0.25 : 1.0;
    return weights;
}

}  // namespace

TEST(BestSubsetWeight, KnownBatches) {
    const std::vector<KnownBatch> cases = {
        {"no candidate", {0, 0, 0}, {1, 1, 1}, 0},
        {"one deal", {0b1}, {2.5}, 2.5},
        // Pairs (0, 1) and (1, 2) compatible, (0, 2) not: two of the three.
        {"three deals, chain", {0b011, 0b111, 0b110}, {1, 1, 1}, 2},
        {"three deals, heavy ends", {0b011, 0b111, 0b110}, {2, 1, 2}, 3},
        {"all compatible", allBut(5, {}), {1, 2, 3, 4, 5}, 15},
        {"none compatible", {0b0001, 0b0010, 0b0100, 0b1000}, {1, 4, 2, 3}, 4},
        {"zero weights", allBut(4, {{0, 1}}), {0, 0, 1, 0}, 1},
        // Five-cycle of compatible pairs: at most two deals.
        {"five-cycle", {0b10011, 0b00111, 0b01110, 0b11100, 0b11001}, {1, 1, 1, 1, 1}, 2},
        // Deal 2 (weight 3) is apart from 0 and 1, and 3 from 4: {2, 3} beats {0, 1, 3}.
        {"heavy apart deal", allBut(5, {{2, 0}, {2, 1}, {3, 4}}), {1, 1, 3, 1, 1}, 4},
        {"62 deals, pairs apart", pairsApart(), Weights(kBatchDeals, 1.0), 31},
        {"62 deals, pairs apart, weighted", pairsApart(), pairWeights(), 31},
        {"62 deals, two halves", twoHalves(), Weights(kBatchDeals, 1.0), 31},
    };
    for (const KnownBatch& c : cases) {
        std::uint64_t candidates = 0;
        for (std::size_t j = 0; j < c.masks.size(); ++j)
            if (c.masks[j] != 0) candidates |= std::uint64_t{1} << j;
        EXPECT_EQ(bestSubsetWeight(c.masks, c.weights, candidates), c.biggest) << c.name;
    }
}

namespace {

// One row's values on a random batch: each deal alone, and each pair at
// most the lower of its two deals' values, reached with the given chance.
struct RandomRow {
    std::vector<int> alone;
    std::vector<std::vector<int>> pair;
};

RandomRow randomRow(std::mt19937_64& rng, unsigned n, double density, bool winLose) {
    std::bernoulli_distribution reach(density), counts(0.9);
    std::uniform_int_distribution<int> tricks(0, 4);
    RandomRow row{std::vector<int>(n), std::vector<std::vector<int>>(n, std::vector<int>(n))};
    for (unsigned j = 0; j < n; ++j) row.alone[j] = winLose ? counts(rng) : (counts(rng) ? 6 + tricks(rng) : 0);
    for (unsigned j = 0; j < n; ++j)
        for (unsigned k = j + 1; k < n; ++k) {
            const int top = std::min(row.alone[j], row.alone[k]);
            const int v = reach(rng) || top == 0 ? top : std::uniform_int_distribution<int>(0, top - 1)(rng);
            row.pair[j][k] = row.pair[k][j] = v;
        }
    return row;
}

// The row's expected value over the batch, from the exhaustive search: the
// weight of the biggest set reaching each trick count, summed over counts.
long double expectedValue(const RandomRow& row, const Weights& weights) {
    const unsigned n = static_cast<unsigned>(row.alone.size());
    long double total = 0;
    for (int tricks = 1; tricks <= 13; ++tricks) {
        std::vector<std::uint64_t> masks(n, 0);
        std::uint64_t candidates = 0;
        for (unsigned j = 0; j < n; ++j) {
            for (unsigned k = 0; k < n; ++k)
                if ((j == k ? row.alone[j] : row.pair[j][k]) >= tricks) masks[j] |= std::uint64_t{1} << k;
            if (masks[j]) candidates |= std::uint64_t{1} << j;
        }
        total += exhaustive(masks, weights, candidates);
    }
    return total;
}

// Every row's value on one deal or pair, as the evaluations leave them.
template <class Value> RootMoveList valuesOf(const std::vector<RandomRow>& rows, Value value) {
    RootMoveList list;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        list.end->card = list.end->group = kestrin::rankDeuce;
        list.end->suit = static_cast<std::uint8_t>(i);
        list.end->value = value(rows[i]);
        ++list.end;
    }
    return list;
}

// Deals and pairs recorded in the estimator's order: each new deal, then its
// pairs with the older deals from the oldest.
template <class Matrix> void record(Matrix& matrix, const std::vector<RandomRow>& rows) {
    for (unsigned c = 1; c < rows[0].alone.size(); ++c) {
        matrix.addDeal(valuesOf(rows, [c](const RandomRow& r) { return r.alone[c]; }));
        for (unsigned b = 0; b < c; ++b)
            matrix.addPairResult(valuesOf(rows, [b, c](const RandomRow& r) { return r.pair[b][c]; }));
    }
}

}  // namespace

TEST(ResultMatrices, MatchExhaustiveSearchOnRandomBatches) {
    constexpr double kDensities[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.95, 0.99};
    constexpr unsigned kMostDeals = 20, kRows = 3;
    std::mt19937_64 rng(19);
    std::uniform_real_distribution<double> weight(0.05, 2.0);
    const int batches = testing_support::scaled(20);
    for (double density : kDensities)
        for (bool winLose : {true, false})
            for (int b = 0; b < batches; ++b) {
                const unsigned n = 1 + static_cast<unsigned>(rng() % kMostDeals);
                std::vector<RandomRow> rows;
                for (unsigned i = 0; i < kRows; ++i) rows.push_back(randomRow(rng, n, density, winLose));
                Weights weights(n, 1.0);
                if (b % 2)
                    for (long double& w : weights) w = weight(rng);
                long double batch = 0;
                for (long double w : weights) batch += w;
                const double skipped = b % 3 ? 0.0 : 1.5;

                const RootMoveList first = valuesOf(rows, [](const RandomRow& r) { return r.alone[0]; });
                Results results{};
                if (winLose) {
                    ResultMatrixWinLoose matrix(first);
                    record(matrix, rows);
                    matrix.addToResults(results, weights, first, skipped);
                } else {
                    ResultMatrixTrickBased matrix(first);
                    record(matrix, rows);
                    matrix.addToResults(results, weights, first, skipped);
                }
                for (unsigned i = 0; i < kRows; ++i) {
                    const double expected = static_cast<double>(expectedValue(rows[i], weights) / (batch + skipped));
                    EXPECT_NEAR(meanOf(results, static_cast<int>(i)), expected, 1e-9)
                        << (winLose ? "win-lose" : "tricks") << " density " << density << " deals " << n
                        << " batch " << b << " row " << i;
                }
            }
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
