#pragma once
// Named script statistics: count, exact sum, spread about a shift, extremes.
#include <cstdint>
#include <limits>
#include <ostream>

// The exact sum of finite doubles, as a fixed-point number whose lowest bit
// is 2^-1074 (the smallest subnormal) with room above the largest double for
// 2^64 of them: base-2^32 digits, lowest first, each in a signed 64-bit
// integer. A value adds its 53-bit mantissa, shifted to its place, to three
// digits; the carries wait in the digits' upper halves until `normalise`
// passes them up. Each add puts less than 2^32 into a digit, so the digits
// hold 2^30 adds between two normalisations without overflow.
class ExactSum {
public:
    static constexpr std::uint64_t kAddsBetweenNormalisations = std::uint64_t(1) << 30;

    void add(double x);  // x finite
    // Adds n * c exactly, or subtracts it; c finite.
    void addProduct(std::uint64_t n, double c, bool subtract);
    // Both sums normalised.
    void addNormalised(const ExactSum& other);
    // Every digit but the top one in [0, 2^32); the top one carries the sign.
    void normalise();
    // The sum rounded to the 64 bits of a long double: no sum of doubles
    // overflows it.
    long double value() const;

private:
    // 1074 bits below 1, 1024 above for a double, 64 for the count, and the
    // sign: 2163 bits in 68 digits.
    static constexpr int kDigits = 68;
    void addBits(std::uint64_t bits, unsigned position, std::int64_t sign);
    std::int64_t digits[kDigits] = {};
};

// The figures of a statistic as written: a long double holds the sum of
// 2^64 doubles, and a sample deviation above the largest double.
struct StatisticFigures {
    long double total;
    long double mean;
    long double populationDeviation;
    long double sampleDeviation;
};

// The spread is kept as the sum of the squared deviations about a shift:
// the mean rounded to a double whenever the count reaches a power of two,
// so the first value from the start. The squares about it stay below about
// 7 times those about the mean, so taking the mean square about the shift,
// (sum - n * shift)^2 / n, off them cancels less than 3 bits; the mean and
// that sum of deviations come from the exact sum. The difference of two
// doubles is below 2^1025 and, unless 0, at least 2^-1074: the squares of
// 2^64 of them neither overflow nor vanish in a long double.
struct Statistic {
    // The finite values.
    ExactSum sum;
    // The sum of the infinite and not-a-number values: 0 while none came.
    double nonFinite = 0;
    // 0 until the first value.
    double shift = 0;
    // Sum of (x - shift)^2 over the finite values.
    long double squares = 0;
    // +inf and -inf until a value that is a number comes.
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    // 64 bits, as the deal counter: a filter that counts every deal passes
    // 2^32 values in well under an hour.
    std::uint64_t count = 0;

    void add(double x);
    void merge(const Statistic& other);
    StatisticFigures figures() const;
    // The figures rounded to doubles.
    double total() const;
    double mean() const;
    double populationDeviation() const;
    double sampleDeviation() const;

private:
    void recentre();
    long double squaresAbout(double c) const;
};

std::ostream& write(std::ostream& os, const Statistic& s);
