#pragma once
// Named script statistics: count, compensated sums, extremes.
#include <cstdint>
#include <limits>
#include <ostream>

struct Statistic {
    // Both sums carry a Kahan compensation (the low-order part lost so far,
    // to be subtracted), so millions of small values add up without drift.
    double sum = 0;
    double sumCompensation = 0;
    double sumSquares = 0;
    double sumSquaresCompensation = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    // 64 bits, as the deal counter: a filter that counts every deal passes
    // 2^32 values in well under an hour.
    std::uint64_t count = 0;

    void add(double x);
    void merge(const Statistic& other);
    double populationDeviation() const;
    double sampleDeviation() const;
};

std::ostream& write(std::ostream& os, const Statistic& s);
