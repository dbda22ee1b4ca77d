#include "dealer/statistic.h"

#include <cmath>

namespace {

void compensatedAdd(double& s, double& c, double y) {
    const double t1 = y - c;
    const double t = s + t1;
    // An infinite sum has nothing left to compensate, and inf - inf would
    // turn the compensation, and with it the next sum, into NaN.
    c = std::isfinite(t) ? (t - s) - t1 : 0.0;
    s = t;
}

// sumSquares - sum^2 / n, which rounding can push a hair below zero when
// every value is equal; the spread of equal values is 0, not the square
// root of a negative number. NaN (an infinite sum) passes through.
double squaredDeviations(const Statistic& s) {
    const double n = static_cast<double>(s.count);
    const double d = s.sumSquares - s.sum * s.sum / n;
    return d < 0 ? 0.0 : d;
}

// A number of the line. x86 arithmetic makes its not-a-number (0 / 0,
// inf - inf) with the sign bit set, which the stream writes as "-nan": any
// not-a-number is written "nan".
struct LineNumber {
    double value;
};

std::ostream& operator<<(std::ostream& os, LineNumber n) {
    if (std::isnan(n.value)) return os << "nan";
    return os << n.value;
}

}  // namespace

void Statistic::add(double x) {
    ++count;
    compensatedAdd(sum, sumCompensation, x);
    compensatedAdd(sumSquares, sumSquaresCompensation, x * x);
    if (min > x) min = x;
    if (x > max) max = x;
}

void Statistic::merge(const Statistic& other) {
    count += other.count;
    compensatedAdd(sum, sumCompensation, -other.sumCompensation);
    compensatedAdd(sum, sumCompensation, other.sum);
    compensatedAdd(sumSquares, sumSquaresCompensation, -other.sumSquaresCompensation);
    compensatedAdd(sumSquares, sumSquaresCompensation, other.sumSquares);
    if (min > other.min) min = other.min;
    if (other.max > max) max = other.max;
}

double Statistic::populationDeviation() const {
    return std::sqrt(squaredDeviations(*this) / static_cast<double>(count));
}

double Statistic::sampleDeviation() const {
    return std::sqrt(squaredDeviations(*this) / (static_cast<double>(count) - 1));
}

std::ostream& write(std::ostream& os, const Statistic& s) {
    if (s.count == 0) return os << "no values" << std::endl;
    const double n = static_cast<double>(s.count);
    return os << LineNumber{s.sum} << " / " << s.count << " = " << LineNumber{s.sum / n}
              << "   min: " << LineNumber{s.min} << "  max: " << LineNumber{s.max}
              << "  sdev: " << LineNumber{s.populationDeviation()} << " est. "
              << LineNumber{s.sampleDeviation()} << std::endl;
}
