/*
 * Tests a Statistic accumulator (count, total, min, max, mean, population and sample deviation)
 * mostly through the one-line text that write produces. A case is checked first on one statistic
 * fed the values in order, then with the values split among workers by each pattern in kSplits,
 * each split merged in each of the orders in kMergeOrders. Every one of these must give the same
 * line, so merging must not change a single written digit. The cases cover cancellation, overflow
 * near the ends of the double range, subnormals, NaN and infinities, counts past 2^32 and long
 * compensated sums.
 */
#include "dealer/statistic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "test_scale.h"

namespace {

// Shared by the cases; a case writes -nan to get a NaN with the sign bit set.
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// The written line is what most cases compare, so a difference shows only once it reaches the six
// digits written.
std::string lineOf(const Statistic& s) {
    std::ostringstream os;
    write(os, s);
    return os.str();
}

// Adds the values in their given order to one statistic: the single-worker result that every split
// must match.
Statistic statisticOf(const std::vector<double>& values) {
    Statistic s;
    for (double v : values) s.add(v);
    return s;
}

std::string lineOf(const std::vector<double>& values) { return lineOf(statisticOf(values)); }

// Even indices get a and odd ones b, so alternately(0, 1, 3) gives 0 1 0; an odd n has one more a
// than b.
std::vector<double> alternately(double a, double b, int n) {
    std::vector<double> values;
    for (int i = 0; i < n; ++i) values.push_back(i % 2 ? b : a);
    return values;
}

// Concatenates block times times; repeated({1, 2}, 2) gives 1 2 1 2.
std::vector<double> repeated(const std::vector<double>& block, int times) {
    std::vector<double> values;
    for (int i = 0; i < times; ++i) values.insert(values.end(), block.begin(), block.end());
    return values;
}

// base, base + step, ..., n values.
std::vector<double> steps(double base, double step, int n) {
    // steps(1e15, 1, 101) gives 1e15 through 1e15 + 100, whose population deviation is 29.1548 as
    // the exact-figures case writes.
    std::vector<double> values;
    for (int k = 0; k < n; ++k) values.push_back(base + step * k);
    return values;
}

// base + 37 k mod 101: spread over 0 to 100 in no order.
std::vector<double> spreadOver101(double base, int n) {
    std::vector<double> values;
    // 37 * k % 101 is an int taken before base is added; as 37 and 101 share no factor, any 101
    // consecutive k give each of 0 to 100 once (k = 3 gives 111 % 101 = 10), so 10100 values hold
    // each offset 100 times.
    for (int k = 0; k < n; ++k) values.push_back(base + 37 * k % 101);
    return values;
}

// x and the n - 1 doubles above it, each next to the one before.
std::vector<double> adjacentFrom(double x, int n) {
    std::vector<double> values;
    // Each step moves one unit in the last place; from 1 the values are 1 + k·2^-52, and the
    // spread of k = 0 to 29 is sqrt(899 / 12) ≈ 8.655 units, or about 1.92189e-15 as the case
    // writes.
    for (int k = 0; k < n; ++k, x = std::nextafter(x, inf)) values.push_back(x);
    return values;
}

// Puts first ahead of rest, so it is the value the statistic sees before all others.
std::vector<double> prefixed(double first, const std::vector<double>& rest) {
    std::vector<double> values{first};
    values.insert(values.end(), rest.begin(), rest.end());
    return values;
}

// Worker of the i-th of n values.
struct Split {
    const char* name;
    int workers;
    int (*workerOf)(int i, int n, int workers);
};

// With n = 10, "3 workers in blocks" gives i * 3 / 10 = 0 0 0 0 1 1 1 2 2 2. "8 workers, 5 of them
// idle" uses only workers 2 to 4, so empty statistics are merged both before and after full ones.
// The last two splits leave a worker with a single value, placed last or first. With no values,
// workerOf is never called, so the block splits never divide by n = 0.
const Split kSplits[] = {
    {"one worker", 1, [](int, int, int) { return 0; }},
    {"2 workers in turn", 2, [](int i, int, int w) { return i % w; }},
    {"3 workers in blocks", 3, [](int i, int n, int w) { return i * w / n; }},
    {"7 workers in blocks", 7, [](int i, int n, int w) { return i * w / n; }},
    {"8 workers, 5 of them idle", 8, [](int i, int, int) { return 2 + i % 3; }},
    {"2 workers, the first has all but one", 2, [](int i, int n, int) { return i + 1 == n ? 1 : 0; }},
    {"2 workers, the second has all but one", 2, [](int i, int, int) { return i == 0 ? 0 : 1; }},
};

// Each worker keeps the relative order of its values, so only the split and the merge differ from
// statisticOf.
std::vector<Statistic> workersOf(const std::vector<double>& values, const Split& split) {
    std::vector<Statistic> workers(split.workers);
    const int n = static_cast<int>(values.size());
    for (int i = 0; i < n; ++i) workers[split.workerOf(i, n, split.workers)].add(values[i]);
    return workers;
}

// The generator merges each worker's statistic into the main worker's entry,
// which is empty when the main worker never counted that name.
Statistic mergedInOrder(const std::vector<Statistic>& workers) {
    // The first merge goes into an empty statistic, which is the case the comment above describes.
    Statistic merged;
    for (const Statistic& w : workers) merged.merge(w);
    return merged;
}

// Merges the same workers from the last to the first, so a merge result may not depend on which
// side holds the earlier values.
Statistic mergedLastFirst(const std::vector<Statistic>& workers) {
    Statistic merged;
    for (auto w = workers.rbegin(); w != workers.rend(); ++w) merged.merge(*w);
    return merged;
}

// A tree of merges: seven workers become 4, then 2, then 1, and an odd one out is carried up
// unmerged. front() needs at least one statistic, which every split in kSplits provides.
Statistic mergedInPairs(const std::vector<Statistic>& all) {
    std::vector<Statistic> workers = all;
    while (workers.size() > 1) {
        std::vector<Statistic> next;
        for (std::size_t i = 0; i < workers.size(); i += 2) {
            next.push_back(workers[i]);
            if (i + 1 < workers.size()) next.back().merge(workers[i + 1]);
        }
        workers = next;
    }
    return workers.front();
}

struct MergeOrder {
    const char* name;
    Statistic (*merged)(const std::vector<Statistic>& workers);
};

const MergeOrder kMergeOrders[] = {
    {"merged in order", mergedInOrder},
    {"merged last first", mergedLastFirst},
    {"merged in pairs", mergedInPairs},
};

// line is the exact text write must produce, newline included.
struct LineCase {
    const char* name;
    std::vector<double> values;
    const char* line;
};

// The line of the values, and the same line with the values split among
// workers in every way and merged in every order.
void expectLines(const LineCase* begin, const LineCase* end) {
    // Each case is checked 22 times: once on its own, then for each of the 7 splits in each of the
    // 3 merge orders.
    for (const LineCase* c = begin; c != end; ++c) {
        EXPECT_EQ(lineOf(c->values), c->line) << c->name;
        for (const Split& split : kSplits) {
            const std::vector<Statistic> workers = workersOf(c->values, split);
            for (const MergeOrder& order : kMergeOrders)
                EXPECT_EQ(lineOf(order.merged(workers)), c->line)
                    << c->name << ", " << split.name << ", " << order.name;
        }
    }
}

TEST(Statistic, WritesTheLine) {
    // The line reads total / count = mean, then min, max, population deviation ("sdev") and sample
    // deviation ("est."). For 1 0 1 0 the mean is 0.5, the squares about it sum to 1, 1 / 4 gives
    // 0.5 and 1 / 3 gives 0.57735.
    const LineCase cases[] = {
        {"nothing", {}, "no values\n"},
        {"1 2 3", {1, 2, 3}, "6 / 3 = 2   min: 1  max: 3  sdev: 0.816497 est. 1\n"},
        {"1 0 1 0", {1, 0, 1, 0}, "2 / 4 = 0.5   min: 0  max: 1  sdev: 0.5 est. 0.57735\n"},
        {"-2.5 4", {-2.5, 4}, "1.5 / 2 = 0.75   min: -2.5  max: 4  sdev: 3.25 est. 4.59619\n"},
        {"0.1 three times", {0.1, 0.1, 0.1}, "0.3 / 3 = 0.1   min: 0.1  max: 0.1  sdev: 0 est. 0\n"},
        {"1.1 seven times", std::vector<double>(7, 1.1), "7.7 / 7 = 1.1   min: 1.1  max: 1.1  sdev: 0 est. 0\n"},
    };
    expectLines(std::begin(cases), std::end(cases));
}

// Where a sum of squares minus the squared sum cancels or overflows, and a
// plain or Kahan sum loses a small value beside large ones.
TEST(Statistic, KeepsItsPrecision) {
    // In 1e16, 1, -1e16 a plain sum loses the 1, as 1e16 + 1 rounds to 1e16 (the spacing there is
    // 2), and then gives 0; the wanted total of 1 shows the small value kept.
    const LineCase cases[] = {
        {"1e9 and 1e9 + 1 alternately", alternately(1e9, 1e9 + 1, 1000),
         "1e+12 / 1000 = 1e+09   min: 1e+09  max: 1e+09  sdev: 0.5 est. 0.50025\n"},
        {"1e12 and 1e12 + 0.5 alternately", alternately(1e12, 1e12 + 0.5, 10),
         "1e+13 / 10 = 1e+12   min: 1e+12  max: 1e+12  sdev: 0.25 est. 0.263523\n"},
        {"1e200 twice", {1e200, 1e200}, "2e+200 / 2 = 1e+200   min: 1e+200  max: 1e+200  sdev: 0 est. 0\n"},
        {"1e-200 and 3e-200", {1e-200, 3e-200},
         "4e-200 / 2 = 2e-200   min: 1e-200  max: 3e-200  sdev: 1e-200 est. 1.41421e-200\n"},
        {"-1e200 and 1e200", {-1e200, 1e200},
         "0 / 2 = 0   min: -1e+200  max: 1e+200  sdev: 1e+200 est. 1.41421e+200\n"},
        {"1e16 + 1 - 1e16", {1e16, 1, -1e16},
         "1 / 3 = 0.333333   min: -1e+16  max: 1e+16  sdev: 8.16497e+15 est. 1e+16\n"},
        {"1e16, 1, -1e16, 0.5 repeated", repeated({1e16, 1, -1e16, 0.5}, 100),
         "150 / 400 = 0.375   min: -1e+16  max: 1e+16  sdev: 7.07107e+15 est. 7.07992e+15\n"},
        {"1 + 1e100 + 1 - 1e100", {1, 1e100, 1, -1e100},
         "2 / 4 = 0.5   min: -1e+100  max: 1e+100  sdev: 7.07107e+99 est. 8.16497e+99\n"},
        // The sum is beyond the largest double; the mean and the spread are not.
        {"1e308 three times", {1e308, 1e308, 1e308},
         "3e+308 / 3 = 1e+308   min: 1e+308  max: 1e+308  sdev: 0 est. 0\n"},
    };
    expectLines(std::begin(cases), std::end(cases));
}

// The exact figures, rounded to the 6 digits written: values whose
// differences or sums overflow, near either end of the range, close together,
// and mixtures of these.
TEST(Statistic, WritesTheExactFigures) {
    // The extremes of the range: max for overflowing sums and differences, denorm_min for
    // subnormal values.
    const double largest = std::numeric_limits<double>::max();
    const double least = std::numeric_limits<double>::denorm_min();
    // For the largest double and its negative, the sample deviation is 1.79769e308 · sqrt(2) =
    // 2.54232e308, a figure above the largest double that the line still has to show.
    const LineCase cases[] = {
        {"1e308 -1e308", {1e308, -1e308},
         "0 / 2 = 0   min: -1e+308  max: 1e+308  sdev: 1e+308 est. 1.41421e+308\n"},
        {"1e308 1e308 -1e308", {1e308, 1e308, -1e308},
         "1e+308 / 3 = 3.33333e+307   min: -1e+308  max: 1e+308  sdev: 9.42809e+307 est. 1.1547e+308\n"},
        {"the largest double and its negative", {largest, -largest},
         "0 / 2 = 0   min: -1.79769e+308  max: 1.79769e+308  sdev: 1.79769e+308 est. 2.54232e+308\n"},
        {"1e308 and -1e308 alternately, 11 values", alternately(1e308, -1e308, 11),
         "1e+308 / 11 = 9.09091e+306   min: -1e+308  max: 1e+308  sdev: 9.95859e+307 est. 1.04447e+308\n"},
        {"-1.5e308 1.7e308 1e308 -1e308 3", {-1.5e308, 1.7e308, 1e308, -1e308, 3},
         "2e+307 / 5 = 4e+306   min: -1.5e+308  max: 1.7e+308  sdev: 1.19432e+308 est. 1.33529e+308\n"},
        {"1e15 + 0 to 100", steps(1e15, 1, 101),
         "1.01e+17 / 101 = 1e+15   min: 1e+15  max: 1e+15  sdev: 29.1548 est. 29.3002\n"},
        {"1e15 + 37 k mod 101, 40 values", spreadOver101(1e15, 40),
         "4e+16 / 40 = 1e+15   min: 1e+15  max: 1e+15  sdev: 29.4869 est. 29.8625\n"},
        {"1e16 + 0 to 100 in steps of 2", steps(1e16, 2, 51),
         "5.1e+17 / 51 = 1e+16   min: 1e+16  max: 1e+16  sdev: 29.4392 est. 29.7321\n"},
        {"30 adjacent doubles from 1e300", adjacentFrom(1e300, 30),
         "3e+301 / 30 = 1e+300   min: 1e+300  max: 1e+300  sdev: 1.28708e+285 est. 1.30908e+285\n"},
        {"30 adjacent doubles from 1e-300", adjacentFrom(1e-300, 30),
         "3e-299 / 30 = 1e-300   min: 1e-300  max: 1e-300  sdev: 1.43491e-315 est. 1.45944e-315\n"},
        {"30 adjacent doubles from 1", adjacentFrom(1, 30),
         "30 / 30 = 1   min: 1  max: 1  sdev: 1.92189e-15 est. 1.95475e-15\n"},
        {"1e-300 2e-300 4e-300 8e-300", {1e-300, 2e-300, 4e-300, 8e-300},
         "1.5e-299 / 4 = 3.75e-300   min: 1e-300  max: 8e-300  sdev: 2.68095e-300 est. 3.0957e-300\n"},
        {"1e300 3e300 -2e300", {1e300, 3e300, -2e300},
         "2e+300 / 3 = 6.66667e+299   min: -2e+300  max: 3e+300  sdev: 2.0548e+300 est. 2.51661e+300\n"},
        {"subnormals 1 2 3 7 times the least", {least, 2 * least, 3 * least, 7 * least},
         "6.42285e-323 / 4 = 1.60571e-323   min: 4.94066e-324  max: 3.45846e-323  sdev: 1.12529e-323 est. "
         "1.29937e-323\n"},
        {"0 1e300 -1e300 1e-300", {0, 1e300, -1e300, 1e-300},
         "1e-300 / 4 = 2.5e-301   min: -1e+300  max: 1e+300  sdev: 7.07107e+299 est. 8.16497e+299\n"},
        {"1e308 -1e308 1e-310 1e308 -1e308", {1e308, -1e308, 1e-310, 1e308, -1e308},
         "1e-310 / 5 = 2e-311   min: -1e+308  max: 1e+308  sdev: 8.94427e+307 est. 1e+308\n"},
        {"1e-300 1e300 1 -1e300", {1e-300, 1e300, 1, -1e300},
         "1 / 4 = 0.25   min: -1e+300  max: 1e+300  sdev: 7.07107e+299 est. 8.16497e+299\n"},
        {"the least subnormal 1e308 -1e308", {least, 1e308, -1e308},
         "4.94066e-324 / 3 = 1.64689e-324   min: -1e+308  max: 1e+308  sdev: 8.16497e+307 est. 1e+308\n"},
        {"1e-300 then 1e300", {1e-300, 1e300},
         "1e+300 / 2 = 5e+299   min: 1e-300  max: 1e+300  sdev: 5e+299 est. 7.07107e+299\n"},
        {"1e15, then 0 and 1 alternately, 200 values", prefixed(1e15, alternately(0, 1, 200)),
         "1e+15 / 201 = 4.97512e+12   min: 0  max: 1e+15  sdev: 7.03589e+13 est. 7.05346e+13\n"},
        {"1e15 + k mod 101, 10100 values", spreadOver101(1e15, 10100),
         "1.01e+19 / 10100 = 1e+15   min: 1e+15  max: 1e+15  sdev: 29.1548 est. 29.1562\n"},
        {"0 1e300 -1e300 0 1e135", {0, 1e300, -1e300, 0, 1e135},
         "1e+135 / 5 = 2e+134   min: -1e+300  max: 1e+300  sdev: 6.32456e+299 est. 7.07107e+299\n"},
    };
    expectLines(std::begin(cases), std::end(cases));
}

// The figures of a first value x0 and then n times c, N = n + 1 values:
// total x0 + n c, mean total / N, deviations |c - x0| sqrt(n) / N and
// |c - x0| / sqrt(N).
StatisticFigures clusterFigures(double x0, double c, int n) {
    // For N = n + 1 values, the squared deviations sum to n·d²/N with d = |c − x0|. Dividing by N
    // gives d·sqrt(n) / N, and dividing by n gives d / sqrt(N). The reference is worked out in
    // long double so that it is finer than the double figures it checks.
    const long double count = n + 1.0L;
    const long double distance = std::abs(static_cast<long double>(c) - x0);
    const long double total = n * static_cast<long double>(c) + x0;
    return {total, total / count, distance * std::sqrt(static_cast<long double>(n)) / count,
            distance / std::sqrt(count)};
}

// Within a relative tolerance of the wanted figure.
void expectFigureClose(long double got, long double want, long double tolerance, const std::string& what) {
    // A relative bound; the wanted figures here are never zero, as each case's cluster lies away
    // from its first value.
    EXPECT_LE(std::abs(got - want), tolerance * std::abs(want)) << what << ": " << static_cast<double>(got)
                                                                << " for " << static_cast<double>(want);
}

// Many equal values that are not dyadic, away from the first value: their
// squares about it round the same way, and taking the mean square off
// cancels by a factor of the count, so the deviations drift by up to the
// count squared times 2^-65 unless the shift follows the mean.
TEST(Statistic, FiguresOfAClusterAwayFromTheFirstValue) {
    // About the first value the deviations below are off by 1e-11 or more;
    // about the recentred shift, merged or not, by less than 1e-15.
    constexpr long double kTolerance = 1e-13L;
    // N = 65536 = 2^16, so sqrt(N) = 256. For 0 then 1.1 both deviations come to about 1.1 / 256 ≈
    // 0.0042969.
    constexpr int kClusterSize = 65535;
    struct Case {
        const char* name;
        double first;
        double cluster;
    };
    const Case cases[] = {
        {"0, then 1.1", 0, 1.1},
        {"-1, then 0.1", -1, 0.1},
        {"0, then 1/3", 0, 1.0 / 3},
    };
    for (const Case& c : cases) {
        const std::vector<double> values = prefixed(c.first, std::vector<double>(kClusterSize, c.cluster));
        const StatisticFigures want = clusterFigures(c.first, c.cluster, kClusterSize);
        // Checks the raw figures from figures(), not the six-digit line, since the drift described
        // above lies far below what the line shows.
        const auto expectFigures = [&](const Statistic& s, const std::string& what) {
            const StatisticFigures got = s.figures();
            expectFigureClose(got.total, want.total, kTolerance, what + ": total");
            expectFigureClose(got.mean, want.mean, kTolerance, what + ": mean");
            expectFigureClose(got.populationDeviation, want.populationDeviation, kTolerance, what + ": deviation");
            expectFigureClose(got.sampleDeviation, want.sampleDeviation, kTolerance, what + ": sample deviation");
        };
        expectFigures(statisticOf(values), c.name);
        for (const Split& split : kSplits) {
            const std::vector<Statistic> workers = workersOf(values, split);
            for (const MergeOrder& order : kMergeOrders)
                expectFigures(order.merged(workers), std::string(c.name) + ", " + split.name + ", " + order.name);
        }
    }
}

TEST(Statistic, NotANumberIsWrittenAsNan) {
    // x86 arithmetic gives its not-a-number with the sign bit set, which a
    // stream writes as "-nan". A NaN value makes the sum, the mean and the
    // spread NaN; the extremes are those of the numbers, NaN when none was.
    const LineCase cases[] = {
        {"inf and -inf", {inf, -inf}, "nan / 2 = nan   min: -inf  max: inf  sdev: nan est. nan\n"},
        {"one value", {5}, "5 / 1 = 5   min: 5  max: 5  sdev: 0 est. nan\n"},
        {"one negative value", {-0.25}, "-0.25 / 1 = -0.25   min: -0.25  max: -0.25  sdev: 0 est. nan\n"},
        {"-nan only", {-nan}, "nan / 1 = nan   min: nan  max: nan  sdev: nan est. nan\n"},
        {"nan twice", {nan, nan}, "nan / 2 = nan   min: nan  max: nan  sdev: nan est. nan\n"},
        {"1, inf - inf, 3", {1, inf - inf, 3}, "nan / 3 = nan   min: 1  max: 3  sdev: nan est. nan\n"},
        {"nan, then 4", {nan, 4}, "nan / 2 = nan   min: 4  max: 4  sdev: nan est. nan\n"},
    };
    // "one value" writes sdev 0 but est. nan, as the sample deviation divides by count − 1 = 0. In
    // "1, inf - inf, 3" the NaN enters the sum yet leaves min 1 and max 3.
    expectLines(std::begin(cases), std::end(cases));
}

TEST(Statistic, InfiniteValuesKeepAnInfiniteSum) {
    // The total stays ±inf, but the spread about an infinite mean takes inf − inf, which is NaN.
    const LineCase cases[] = {
        {"inf twice", {inf, inf}, "inf / 2 = inf   min: inf  max: inf  sdev: nan est. nan\n"},
        {"-inf 2 -inf", {-inf, 2, -inf}, "-inf / 3 = -inf   min: -inf  max: 2  sdev: nan est. nan\n"},
        {"inf among numbers", {1, inf, 0.1, 0.2, 3}, "inf / 5 = inf   min: 0.1  max: inf  sdev: nan est. nan\n"},
    };
    expectLines(std::begin(cases), std::end(cases));
}

TEST(Statistic, OneValueHasNoSpread) {
    Statistic s;
    s.add(5);
    // One value: the squares about the mean sum to 0, so the population deviation is exactly 0.
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(s.total(), 5);
    EXPECT_EQ(s.mean(), 5);
    EXPECT_EQ(s.min, 5);
    EXPECT_EQ(s.max, 5);
    EXPECT_EQ(s.populationDeviation(), 0);
}

TEST(Statistic, NotANumberLeavesTheExtremes) {
    Statistic s;
    s.add(2);
    // The NaN is counted (count 2) but compared with neither extreme.
    s.add(nan);
    EXPECT_EQ(s.count, 2u);
    EXPECT_EQ(s.min, 2);
    EXPECT_EQ(s.max, 2);
}

// A few units in the last place.
constexpr double kRoundingTolerance = 1e-13;

// Equal, or both NaN; finite values within a relative tolerance.
void expectClose(double got, double want, const std::string& what) {
    // NaN never equals itself, so it is matched by isnan. Infinities and zero are compared
    // exactly, because a relative tolerance of them would be infinite or zero.
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << what << ": " << got;
    } else if (!std::isfinite(want) || want == 0) {
        EXPECT_EQ(got, want) << what;
    } else {
        EXPECT_NEAR(got, want, std::abs(want) * kRoundingTolerance) << what;
    }
}

TEST(Statistic, MergedWorkersGiveWhatOneWorkerGives) {
    std::vector<double> quadratic;
    // Values run from 0 down to −22.5 at i = 150 and up to 698.301 at i = 999, so the signs are
    // mixed and the sizes uneven.
    for (int i = 0; i < 1000; ++i) quadratic.push_back(0.001 * i * i - 0.3 * i);
    std::vector<double> withNan = quadratic;
    // Placed in the middle, so the block splits put the NaN in a middle worker rather than the
    // first or last.
    withNan[500] = nan;
    std::vector<double> withInf = quadratic;
    withInf[10] = inf;
    struct Values {
        const char* name;
        std::vector<double> values;
    };
    const Values inputs[] = {
        {"0.001 i^2 - 0.3 i", quadratic},
        {"1e9 and 1e9 + 1 alternately", alternately(1e9, 1e9 + 1, 1000)},
        {"1e16, 1, -1e16, 0.5 repeated", repeated({1e16, 1, -1e16, 0.5}, 100)},
        {"1e200 many times", std::vector<double>(50, 1e200)},
        {"1e308 many times", std::vector<double>(50, 1e308)},
        {"-1e200 and 1e200 alternately", alternately(-1e200, 1e200, 99)},
        {"1e-200 and 3e-200 alternately", alternately(1e-200, 3e-200, 99)},
        {"a NaN among numbers", withNan},
        {"an infinity among numbers", withInf},
        {"NaN only", std::vector<double>(20, nan)},
    };
    for (const Values& input : inputs) {
        // Only the in-order merge is compared here, but on every member and figure, not just the
        // line.
        const Statistic alone = statisticOf(input.values);
        for (const Split& split : kSplits) {
            const std::string what = std::string(input.name) + ", " + split.name;
            const Statistic merged = mergedInOrder(workersOf(input.values, split));
            EXPECT_EQ(merged.count, alone.count) << what;
            expectClose(merged.total(), alone.total(), what + ": total");
            expectClose(merged.mean(), alone.mean(), what + ": mean");
            expectClose(merged.populationDeviation(), alone.populationDeviation(), what + ": deviation");
            expectClose(merged.sampleDeviation(), alone.sampleDeviation(), what + ": sample deviation");
            expectClose(merged.min, alone.min, what + ": min");
            expectClose(merged.max, alone.max, what + ": max");
            EXPECT_EQ(lineOf(merged), lineOf(alone)) << what;
        }
    }
}

TEST(Statistic, MergingAnEmptyStatisticChangesNothing) {
    struct Case {
        const char* name;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"numbers", {1.5, -3}},
        {"an infinity", {inf, 2}},
        {"NaN only", {nan}},
        {"1e16 + 1 - 1e16", {1e16, 1, -1e16}},
    };
    for (const Case& c : cases) {
        const Statistic s = statisticOf(c.values);
        Statistic intoFull = s;
        // Both directions: an empty statistic merged into a full one, and a full one into an empty
        // one. The 1e16 case checks that the total of 1, which a plain sum would lose, comes
        // through either merge.
        intoFull.merge(Statistic{});
        Statistic intoEmpty;
        intoEmpty.merge(s);
        for (const Statistic& merged : {intoFull, intoEmpty}) {
            EXPECT_EQ(merged.count, s.count) << c.name;
            expectClose(merged.total(), s.total(), std::string(c.name) + ": total");
            expectClose(merged.mean(), s.mean(), std::string(c.name) + ": mean");
            expectClose(merged.populationDeviation(), s.populationDeviation(), std::string(c.name) + ": deviation");
            EXPECT_EQ(lineOf(merged), lineOf(s)) << c.name;
        }
    }
}

TEST(Statistic, CountsPastTwoToThe32) {
    // Four billion values take too long to add; the counts are set instead.
    Statistic a, b;
    a.add(1);
    b.add(1);
    // Setting count leaves each total at 1. Each 3e9 fits in 32 unsigned bits, but their sum of
    // 6e9 does not, so the merged count must be wider than 32 bits.
    a.count = 3000000000u;
    b.count = 3000000000u;
    a.merge(b);
    EXPECT_EQ(a.count, 6000000000u);
    const std::string line = lineOf(a);
    // The 22 characters are total 2, count 6000000000, and the start of the mean 3.333e-10.
    EXPECT_EQ(line.substr(0, 22), "2 / 6000000000 = 3.333") << line;

    Statistic c;
    // 2^32 − 1; adding one must reach 2^32 rather than wrap to 0.
    c.count = 4294967295u;
    c.add(1);
    EXPECT_EQ(c.count, 4294967296u);
}

TEST(Statistic, CompensatedSumDoesNotDrift) {
    // 0.1 has no exact binary form, so every addition rounds; a plain running sum drifts with n
    // while a compensated one stays within a few units of n / 10.
    const int n = testing_support::scaled(10000000);
    Statistic s;
    double plain = 0;
    for (int i = 0; i < n; ++i) {
        s.add(0.1);
        plain += 0.1;
    }
    const double exact = n / 10.0;
    EXPECT_NEAR(s.total(), exact, exact * 4e-16) << n << " values";
    // Exact equality: a compensated total divided by n rounds back to 0.1, and equal values give
    // no spread at all.
    EXPECT_EQ(s.mean(), 0.1) << n << " values";
    EXPECT_EQ(s.populationDeviation(), 0) << n << " values";
    // Below a million values the plain sum may not drift far enough to show the gap, so this check
    // runs only at larger scales.
    if (n >= 1000000) {
        EXPECT_GT(std::abs(plain - exact), exact * 1e-12);  // what plain summation drifts
    }
}

}  // namespace
