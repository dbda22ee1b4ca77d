#include "dealer/statistic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "test_scale.h"

namespace {

std::string lineOf(const std::vector<double>& values) {
    Statistic s;
    for (double v : values) s.add(v);
    std::ostringstream os;
    write(os, s);
    return os.str();
}

TEST(Statistic, WritesTheLine) {
    struct Case {
        std::vector<double> values;
        const char* line;
    };
    const Case cases[] = {
        {{}, "no values\n"},
        {{1, 2, 3}, "6 / 3 = 2   min: 1  max: 3  sdev: 0.816497 est. 1\n"},
        {{1, 0, 1, 0}, "2 / 4 = 0.5   min: 0  max: 1  sdev: 0.5 est. 0.57735\n"},
        {{-2.5, 4}, "1.5 / 2 = 0.75   min: -2.5  max: 4  sdev: 3.25 est. 4.59619\n"},
        // Equal values whose squared spread rounds below zero: still 0.
        {{0.1, 0.1, 0.1}, "0.3 / 3 = 0.1   min: 0.1  max: 0.1  sdev: 0 est. 0\n"},
        {{1.1, 1.1, 1.1, 1.1, 1.1, 1.1, 1.1}, "7.7 / 7 = 1.1   min: 1.1  max: 1.1  sdev: 0 est. 0\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream name;
        for (double v : c.values) name << v << ' ';
        EXPECT_EQ(lineOf(c.values), c.line) << "values: " << name.str();
    }
}

TEST(Statistic, NotANumberIsWrittenAsNan) {
    // x86 arithmetic gives its not-a-number with the sign bit set, which a
    // stream writes as "-nan".
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> values;
        const char* line;
    };
    const Case cases[] = {
        {{inf, -inf}, "nan / 2 = nan   min: -inf  max: inf  sdev: nan est. nan\n"},
        {{5}, "5 / 1 = 5   min: 5  max: 5  sdev: 0 est. nan\n"},
        {{-0.25}, "-0.25 / 1 = -0.25   min: -0.25  max: -0.25  sdev: 0 est. nan\n"},
        {{-nan}, "nan / 1 = nan   min: inf  max: -inf  sdev: nan est. nan\n"},
        {{1, inf - inf, 3}, "nan / 3 = nan   min: 1  max: 3  sdev: nan est. nan\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream name;
        for (double v : c.values) name << v << ' ';
        EXPECT_EQ(lineOf(c.values), c.line) << "values: " << name.str();
    }
}

TEST(Statistic, OneValueHasNoSpread) {
    Statistic s;
    s.add(5);
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(s.sum, 5);
    EXPECT_EQ(s.min, 5);
    EXPECT_EQ(s.max, 5);
    EXPECT_EQ(s.populationDeviation(), 0);
}

TEST(Statistic, NotANumberLeavesTheExtremes) {
    Statistic s;
    s.add(2);
    s.add(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(s.count, 2u);
    EXPECT_EQ(s.min, 2);
    EXPECT_EQ(s.max, 2);
}

TEST(Statistic, MergeEqualsAddingEverything) {
    Statistic a, b, all;
    for (int i = 0; i < 1000; ++i) {
        const double v = 0.001 * i * i - 0.3 * i;
        (i % 3 ? a : b).add(v);
        all.add(v);
    }
    a.merge(b);
    EXPECT_EQ(a.count, all.count);
    EXPECT_DOUBLE_EQ(a.sum, all.sum);
    EXPECT_DOUBLE_EQ(a.sumSquares, all.sumSquares);
    EXPECT_EQ(a.min, all.min);
    EXPECT_EQ(a.max, all.max);
}

TEST(Statistic, MergingAnEmptyStatisticChangesNothing) {
    Statistic a;
    a.add(1.5);
    a.add(-3);
    const Statistic before = a;
    a.merge(Statistic{});
    EXPECT_EQ(a.count, before.count);
    EXPECT_EQ(a.sum, before.sum);
    EXPECT_EQ(a.sumSquares, before.sumSquares);
    EXPECT_EQ(a.min, before.min);
    EXPECT_EQ(a.max, before.max);

    Statistic empty;
    empty.merge(a);
    EXPECT_EQ(empty.min, -3);
    EXPECT_EQ(empty.max, 1.5);
}

TEST(Statistic, CountsPastTwoToThe32) {
    // Four billion values take too long to add; the counts are set instead.
    Statistic a, b;
    a.add(1);
    b.add(1);
    a.count = 3000000000u;
    b.count = 3000000000u;
    a.merge(b);
    EXPECT_EQ(a.count, 6000000000u);
    std::ostringstream os;
    write(os, a);
    EXPECT_EQ(os.str().substr(0, 22), "2 / 6000000000 = 3.333") << os.str();

    Statistic c;
    c.count = 4294967295u;
    c.add(1);
    EXPECT_EQ(c.count, 4294967296u);
}

TEST(Statistic, InfiniteValuesKeepAnInfiniteSum) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> values;
        const char* line;
    };
    const Case cases[] = {
        {{inf, inf}, "inf / 2 = inf   min: inf  max: inf  sdev: nan est. nan\n"},
        {{-inf, 2, -inf}, "-inf / 3 = -inf   min: -inf  max: 2  sdev: nan est. nan\n"},
        {{1, inf, 0.1, 0.2, 3}, "inf / 5 = inf   min: 0.1  max: inf  sdev: nan est. nan\n"},
        // Finite values whose sum overflows.
        {{1e308, 1e308, 1e308}, "inf / 3 = inf   min: 1e+308  max: 1e+308  sdev: nan est. nan\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream name;
        for (double v : c.values) name << v << ' ';
        EXPECT_EQ(lineOf(c.values), c.line) << "values: " << name.str();
    }

    Statistic a, b;
    a.add(inf);
    a.add(inf);
    b.add(inf);
    b.add(1);
    a.merge(b);
    EXPECT_EQ(a.sum, inf);
    EXPECT_EQ(a.count, 4u);
}

TEST(Statistic, CompensatedSumDoesNotDrift) {
    const int n = testing_support::scaled(10000000);
    Statistic s;
    double plain = 0;
    for (int i = 0; i < n; ++i) {
        s.add(0.1);
        plain += 0.1;
    }
    const double exact = n / 10.0;
    EXPECT_NEAR(s.sum, exact, exact * 4e-16) << n << " values";
    EXPECT_NEAR(s.sumSquares, n / 100.0, n / 100.0 * 4e-16);
    if (n >= 1000000) {
        EXPECT_GT(std::abs(plain - exact), exact * 1e-12);  // what plain summation drifts
    }
}

}  // namespace
