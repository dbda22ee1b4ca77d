#include "dealer/statistic.h"

#include <cmath>
#include <limits>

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
// every value is equal; a negative spread would print as "-nan". With an
// infinite sum the spread is unknown: a plain NaN, not the sign-bit NaN
// that inf - inf gives and that prints as "-nan".
double squaredDeviations(const Statistic& s) {
    const double n = static_cast<double>(s.count);
    const double d = s.sumSquares - s.sum * s.sum / n;
    if (std::isnan(d)) return std::numeric_limits<double>::quiet_NaN();
    return d < 0 ? 0.0 : d;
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
    return os << s.sum << " / " << s.count << " = " << s.sum / n
              << "   min: " << s.min << "  max: " << s.max
              << "  sdev: " << s.populationDeviation() << " est. " << s.sampleDeviation()
              << std::endl;
}
