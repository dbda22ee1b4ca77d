#include "dealer/statistic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kDigitBits = 32;
constexpr std::int64_t kDigitMask = (std::int64_t(1) << kDigitBits) - 1;
constexpr int kMantissaBits = 52;  // stored, without the leading 1
constexpr std::uint64_t kFractionMask = (std::uint64_t(1) << kMantissaBits) - 1;
constexpr unsigned kExponentMask = 0x7ff;
// A digit's place is 2^(32 i - 1074).
constexpr int kLowestExponent = -1074;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A figure as a double; from half a last place above the largest double on,
// the infinity that rounding gives (a conversion out of range is undefined).
double toDouble(long double v) {
    constexpr long double kRoundsToInfinity = 0x1p1024L - 0x1p970L;
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (v >= kRoundsToInfinity) return inf;
    if (v <= -kRoundsToInfinity) return -inf;
    return static_cast<double>(v);
}

// A number of the line. x86 arithmetic makes its not-a-number (0 / 0,
// inf - inf) with the sign bit set, which the stream writes as "-nan": any
// not-a-number is written "nan".
struct LineNumber {
    long double value;
};

std::ostream& operator<<(std::ostream& os, LineNumber n) {
    if (std::isnan(n.value)) return os << "nan";
    return os << n.value;
}

}  // namespace

// `bits` (at most 64 of them) with their lowest at bit `position` of the
// fixed-point number, negated when sign is -1: three digits.
void ExactSum::addBits(std::uint64_t bits, unsigned position, std::int64_t sign) {
    const unsigned index = position / kDigitBits;
    const unsigned shift = position % kDigitBits;
    const std::uint64_t low = bits << shift;
    // The bits shifted past 64; two steps, as a shift by 64 is undefined.
    const std::uint64_t high = (bits >> 1) >> (63 - shift);
    const std::int64_t d0 = static_cast<std::int64_t>(low & kDigitMask);
    const std::int64_t d1 = static_cast<std::int64_t>(low >> kDigitBits);
    const std::int64_t d2 = static_cast<std::int64_t>(high);
    // (d ^ sign) - sign is d, or -d when sign is -1.
    digits[index] += (d0 ^ sign) - sign;
    digits[index + 1] += (d1 ^ sign) - sign;
    digits[index + 2] += (d2 ^ sign) - sign;
}

void ExactSum::add(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> kMantissaBits) & kExponentMask;
    const bool normal = biased != 0;
    // A normal double is (2^52 + fraction) * 2^(biased - 1075), a subnormal
    // one fraction * 2^-1074: the same as with biased 1.
    const std::uint64_t mantissa = (bits & kFractionMask) | (std::uint64_t(normal) << kMantissaBits);
    const unsigned position = biased - normal;
    addBits(mantissa, position, -static_cast<std::int64_t>(bits >> 63));
}

void ExactSum::addProduct(std::uint64_t n, double c, bool subtract) {
    std::uint64_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> kMantissaBits) & kExponentMask;
    const bool normal = biased != 0;
    const std::uint64_t mantissa = (bits & kFractionMask) | (std::uint64_t(normal) << kMantissaBits);
    const unsigned position = biased - normal;
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * n;
    const std::int64_t sign = ((bits >> 63) != 0) != subtract ? -1 : 0;
    addBits(static_cast<std::uint64_t>(product), position, sign);
    addBits(static_cast<std::uint64_t>(product >> 64), position + 64, sign);
}

void ExactSum::addNormalised(const ExactSum& other) {
    for (int i = 0; i < kDigits; ++i) digits[i] += other.digits[i];
}

void ExactSum::normalise() {
    for (int i = 0; i + 1 < kDigits; ++i) {
        // An arithmetic shift: the carry is the floor of the digit / 2^32,
        // and the digit keeps its value modulo 2^32.
        const std::int64_t carry = digits[i] >> kDigitBits;
        digits[i] &= kDigitMask;
        digits[i + 1] += carry;
    }
}

long double ExactSum::value() const {
    ExactSum magnitude = *this;
    magnitude.normalise();
    const bool negative = magnitude.digits[kDigits - 1] < 0;
    if (negative) {
        for (std::int64_t& d : magnitude.digits) d = -d;
        magnitude.normalise();
    }
    int top = kDigits - 1;
    while (top >= 0 && magnitude.digits[top] == 0) --top;
    if (top < 0) return 0;
    // Four digits hold the leading 97 bits or more: the rest is below the
    // long double's last place.
    const int lowest = std::max(0, top - 3);
    long double leading = 0;
    for (int i = top; i >= lowest; --i) leading = leading * 0x1p32L + static_cast<long double>(magnitude.digits[i]);
    const long double v = std::ldexp(leading, kDigitBits * lowest + kLowestExponent);
    return negative ? -v : v;
}

void Statistic::add(double x) {
    ++count;
    if (min > x) min = x;
    if (x > max) max = x;
    if (std::abs(x) <= std::numeric_limits<double>::max()) {
        sum.add(x);
        const long double d = static_cast<long double>(x) - shift;
        squares += d * d;
    } else {
        nonFinite += x;
    }
    if ((count & (count - 1)) == 0) recentre();
    if (count % ExactSum::kAddsBetweenNormalisations == 0) sum.normalise();
}

// The sum of (x - c)^2 over the values: the squares about the shift plus
// (shift - c) * (sum of (x - shift) + sum of (x - c)), the sums exact.
long double Statistic::squaresAbout(double c) const {
    ExactSum both = sum;
    both.normalise();
    both.addNormalised(both);
    both.addProduct(count, shift, true);
    both.addProduct(count, c, true);
    return squares + (static_cast<long double>(shift) - c) * both.value();
}

// Moves the shift to the mean, rounded: the squares about it are then those
// about the mean, plus at most as much again (no double lies nearer the mean
// than the rounded mean, so n times its square distance is at most the
// squares about the mean). Until the count doubles, the mean moves by so
// little that the squares about the shift stay below about 7 times those
// about the mean. At the first value the shift moves from 0 onto it.
void Statistic::recentre() {
    const double mean = static_cast<double>(sum.value() / static_cast<long double>(count));
    squares = squaresAbout(mean);
    shift = mean;
}

// About the shift of the side with more values, the squares of the other
// side's stay within a few times the merged squares about the mean: the
// merged shift needs no recentring.
void Statistic::merge(const Statistic& other) {
    const Statistic& larger = count >= other.count ? *this : other;
    const Statistic& smaller = count >= other.count ? other : *this;
    squares = larger.squares + smaller.squaresAbout(larger.shift);
    shift = larger.shift;
    nonFinite += other.nonFinite;
    ExactSum otherSum = other.sum;
    otherSum.normalise();
    sum.normalise();
    sum.addNormalised(otherSum);
    sum.normalise();
    count += other.count;
    if (min > other.min) min = other.min;
    if (other.max > max) max = other.max;
}

// The mean square about the shift, (sum - n * shift)^2 / n, comes off the
// squares about it.
StatisticFigures Statistic::figures() const {
    const long double n = static_cast<long double>(count);
    if (nonFinite != 0) {
        // An infinity or NaN among the values: the sum is infinite or NaN.
        const long double t = nonFinite;
        return {t, t / n, kNaN, kNaN};
    }
    const long double total = sum.value();
    ExactSum deviations = sum;
    deviations.normalise();
    deviations.addProduct(count, shift, true);
    const long double d = deviations.value();
    const long double squaresAboutMean = squares - d * (d / n);
    return {total, total / n, std::sqrt(squaresAboutMean / n), std::sqrt(squaresAboutMean / (n - 1))};
}

double Statistic::total() const { return toDouble(figures().total); }

double Statistic::mean() const { return toDouble(figures().mean); }

double Statistic::populationDeviation() const { return toDouble(figures().populationDeviation); }

double Statistic::sampleDeviation() const { return toDouble(figures().sampleDeviation); }

std::ostream& write(std::ostream& os, const Statistic& s) {
    if (s.count == 0) return os << "no values" << std::endl;
    const StatisticFigures f = s.figures();
    // Extremes still at their start values: every value was NaN.
    const bool anyNumber = s.min <= s.max;
    return os << LineNumber{f.total} << " / " << s.count << " = " << LineNumber{f.mean}
              << "   min: " << LineNumber{anyNumber ? s.min : kNaN} << "  max: " << LineNumber{anyNumber ? s.max : kNaN}
              << "  sdev: " << LineNumber{f.populationDeviation} << " est. " << LineNumber{f.sampleDeviation}
              << std::endl;
}
