#include "dealer/statistic.h"

#include <cmath>

namespace {

void compensatedAdd(double& s, double& c, double y) {
    const double t1 = y - c;
    const double t = s + t1;
    c = (t - s) - t1;
    s = t;
}

// sumSquares - sum^2 / n, which rounding can push a hair below zero when
// every value is equal; a negative spread would print as "-nan".
double squaredDeviations(const Statistic& s) {
    const double n = s.count;
    const double d = s.sumSquares - s.sum * s.sum / n;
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
    return std::sqrt(squaredDeviations(*this) / count);
}

double Statistic::sampleDeviation() const {
    return std::sqrt(squaredDeviations(*this) / (static_cast<double>(count) - 1));
}

std::ostream& write(std::ostream& os, const Statistic& s) {
    if (s.count == 0) return os << "no values" << std::endl;
    const double n = s.count;
    return os << s.sum << " / " << s.count << " = " << s.sum / n
              << "   min: " << s.min << "  max: " << s.max
              << "  sdev: " << s.populationDeviation() << " est. " << s.sampleDeviation()
              << std::endl;
}
