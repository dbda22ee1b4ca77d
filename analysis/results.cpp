/*
 * Maps cards to table slots and turns the weighted sums into means and text; a mean exists only
 * when the weight is not zero and sum / weight is finite.
 */
#include "analysis/results.h"

#include <cmath>
#include <sstream>

int resultIndex(int suit, uint16_t rank) {
    // E.g. the spade ace: rank bit 1 << 12 has 12 trailing zeros, so 4 × 12 + 3 = 51.
    return 4 * __builtin_ctz(rank) + suit;
}

int resultIndex(uint32_t packedCard) {
    return resultIndex(static_cast<int>(packedCard & 0xff),
                       static_cast<uint16_t>(packedCard >> 16));
}

void Results::addScaled(const Results& other, double x) {
    for (int i = 0; i < kCardEntries; ++i) {
        // Scaling sum and weight alike keeps each mean of other and only changes how much it
        // counts against this table's own samples.
        entries[i].sum += x * other.entries[i].sum;
        entries[i].weight += x * other.entries[i].weight;
    }
}

void Results::clear() {
    for (ResultEntry& entry : entries) entry = ResultEntry();
}

bool hasMean(const ResultEntry& entry) {
    return entry.weight != 0 && std::isfinite(entry.sum / entry.weight);
}

namespace {

void writeMean(std::ostream& out, const ResultEntry& entry, bool percent, int precision) {
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(precision);
    if (percent)
        out << (100 * entry.sum) / entry.weight << '%';
    else
        out << entry.sum / entry.weight;
}

}  // namespace

std::string formatResultValue(const ResultEntry& entry, bool percent, int precision) {
    if (!hasMean(entry)) return "?";
    std::ostringstream out;
    writeMean(out, entry, percent, precision);
    return out.str();
}

std::string formatResultRatio(const ResultEntry& entry, bool percent, int precision) {
    std::ostringstream out;
    out << entry.sum << " / " << entry.weight;
    if (hasMean(entry)) {
        out << " = ";
        writeMean(out, entry, percent, precision);
    }
    return out.str();
}
