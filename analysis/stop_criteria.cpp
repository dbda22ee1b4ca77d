#include "analysis/stop_criteria.h"

#include <algorithm>

bool IterationCounter::keepGoing() {
    std::lock_guard<std::mutex> lock(mutex);
    if (remaining == 0) return false;
    --remaining;
    return true;
}

namespace {
// Readings are wanted about this far apart (seconds of CPU time): far
// enough that their cost vanishes against the work, close enough that a
// calculation ends within about a millisecond past its deadline.
constexpr long double readingInterval = 0.001L;
// The clock counts whole milliseconds: a gap of zero only says "under a
// millisecond", so the stride doubles then, and a gap of two or more shrinks
// it in proportion.
constexpr long double shrinkAbove = 1.5L * readingInterval;
// Bounds the stride when the clock stops advancing (a stuck or fake clock).
constexpr unsigned maxStride = 1u << 20;
}  // namespace

bool ThreadSaftyTimer::keepGoing() {
    if (expired_) return false;
    if (untilReading_ != 0) {
        --untilReading_;
        return true;
    }
    const long double now = clock();
    // A failed clock reading (negative) must end the calculation: otherwise
    // -1 stays below every deadline and the loop never stops. Compared as the
    // deadline is stored, so that a reading equal to the one the deadline was
    // built from is not below it; an unordered comparison stops too.
    if (!(now >= 0) || !(static_cast<double>(now) < deadline)) {
        expired_ = true;
        return false;
    }
    adaptStride(now);
    untilReading_ = stride_ - 1;
    return true;
}

void ThreadSaftyTimer::adaptStride(long double now) {
    if (lastReading_ >= 0) {
        const long double gap = now - lastReading_;
        if (gap < readingInterval / 2) {
            stride_ = std::min(stride_ * 2, maxStride);
        } else if (gap > shrinkAbove) {
            const long double scaled = stride_ * (readingInterval / gap);
            stride_ = scaled < 1 ? 1u : static_cast<unsigned>(scaled);
        }
    }
    lastReading_ = now;
}
