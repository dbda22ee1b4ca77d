#include "dealer/statistic.h"

#include <cmath>
#include <limits>

namespace {

// Neumaier's step: the part of the smaller addend that the rounded sum lost
// goes into the compensation.
void compensatedAdd(double& s, double& c, double x) {
    const double t = s + x;
    // An infinite or undefined sum has nothing left to compensate, and
    // inf - inf would make the compensation NaN.
    if (!std::isfinite(t))
        c = 0;
    else if (std::abs(s) >= std::abs(x))
        c += (s - t) + x;
    else
        c += (x - t) + s;
    s = t;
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

void SquareSum::addScaled(double t, int k) {
    if (t == 0) return;
    if (value == 0 || k > exponent) {
        // Smaller terms so far may vanish beside the new one, as they would
        // in the unscaled sum.
        value = std::ldexp(value, 2 * (exponent - k)) + t;
        exponent = k;
    } else {
        value += std::ldexp(t, 2 * (k - exponent));
    }
}

// d = m * 2^k with m in [1, 2): the products of the scaled parts stay near 1.
void SquareSum::addProduct(double d, double e) {
    if (!std::isfinite(d) || !std::isfinite(e)) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (d != 0) {
        const int k = std::ilogb(d);
        addScaled(std::ldexp(d, -k) * std::ldexp(e, -k), k);
    }
}

void SquareSum::addSquare(double d, double weight) {
    if (!std::isfinite(d)) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (d != 0) {
        const int k = std::ilogb(d);
        const double m = std::ldexp(d, -k);
        addScaled(m * m * weight, k);
    }
}

void SquareSum::add(const SquareSum& other) { addScaled(other.value, other.exponent); }

double SquareSum::rootOfShare(double n) const { return std::ldexp(std::sqrt(value / n), exponent); }

void Statistic::add(double x) {
    ++count;
    compensatedAdd(sum, sumCompensation, x);
    const double delta = x - runningMean;
    runningMean += delta / static_cast<double>(count);
    squaredDeviations.addProduct(delta, x - runningMean);
    if (min > x) min = x;
    if (x > max) max = x;
}

// Chan's pairwise update of the mean and the squared deviations.
void Statistic::merge(const Statistic& other) {
    if (other.count == 0) return;
    if (count == 0) {
        // The formula would weigh an infinite mean by 0, which gives NaN.
        *this = other;
        return;
    }
    const double n = static_cast<double>(count) + static_cast<double>(other.count);
    const double otherShare = static_cast<double>(other.count) / n;
    const double delta = other.runningMean - runningMean;
    runningMean += delta * otherShare;
    squaredDeviations.add(other.squaredDeviations);
    squaredDeviations.addSquare(delta, otherShare * static_cast<double>(count));
    count += other.count;
    compensatedAdd(sum, sumCompensation, other.sum);
    sumCompensation += other.sumCompensation;
    if (min > other.min) min = other.min;
    if (other.max > max) max = other.max;
}

double Statistic::total() const { return sum + sumCompensation; }

// The compensated total over the count is the closer mean while the total
// is a number; a total that overflowed leaves Welford's mean the true one.
// An infinite value makes both infinite or NaN.
double Statistic::mean() const {
    const double t = total();
    if (std::isinf(t) && std::isfinite(runningMean)) return runningMean;
    return t / static_cast<double>(count);
}

double Statistic::populationDeviation() const {
    return squaredDeviations.rootOfShare(static_cast<double>(count));
}

double Statistic::sampleDeviation() const {
    return squaredDeviations.rootOfShare(static_cast<double>(count) - 1);
}

std::ostream& write(std::ostream& os, const Statistic& s) {
    if (s.count == 0) return os << "no values" << std::endl;
    // Extremes still at their start values: every value was NaN.
    const bool anyNumber = s.min <= s.max;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return os << LineNumber{s.total()} << " / " << s.count << " = " << LineNumber{s.mean()}
              << "   min: " << LineNumber{anyNumber ? s.min : nan} << "  max: " << LineNumber{anyNumber ? s.max : nan}
              << "  sdev: " << LineNumber{s.populationDeviation()} << " est. " << LineNumber{s.sampleDeviation()}
              << std::endl;
}
