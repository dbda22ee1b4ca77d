#pragma once
// Named script statistics: count, compensated sum, running mean and spread,
// extremes.
#include <cstdint>
#include <limits>
#include <ostream>

// A sum of squares kept as value * 4^exponent: the squares of differences
// near either end of the double range (1e200, 1e-200) neither overflow nor
// vanish. The power of four is exact to scale by, so the sum rounds as an
// unscaled one would.
struct SquareSum {
    double value = 0;
    int exponent = 0;

    // Adds the square of a difference d: d = 0 adds nothing; a d that is
    // not a number or infinite leaves the sum undefined (NaN).
    void addSquare(double d, double weight);
    // Adds the product d * e of a difference and one at most as large with
    // the same sign, as Welford's update does.
    void addProduct(double d, double e);
    void add(const SquareSum& other);
    // The square root of sum / n, without forming the sum.
    double rootOfShare(double n) const;

private:
    void addScaled(double t, int k);  // t * 4^k
};

struct Statistic {
    // Neumaier's compensated sum: sumCompensation holds the low-order part
    // lost so far (to be added), so millions of small values add up without
    // drift and a large value that cancels leaves the small ones standing.
    double sum = 0;
    double sumCompensation = 0;
    // Welford's running mean and sum of squared deviations from it. No value
    // is squared, so values close together do not cancel as a sum of squares
    // minus the squared sum does.
    double runningMean = 0;
    SquareSum squaredDeviations;
    // +inf and -inf until a value that is a number comes.
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    // 64 bits, as the deal counter: a filter that counts every deal passes
    // 2^32 values in well under an hour.
    std::uint64_t count = 0;

    void add(double x);
    void merge(const Statistic& other);
    double total() const;
    double mean() const;
    double populationDeviation() const;
    double sampleDeviation() const;
};

std::ostream& write(std::ostream& os, const Statistic& s);
