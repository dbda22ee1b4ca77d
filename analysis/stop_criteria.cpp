#include "analysis/stop_criteria.h"

bool IterationCounter::keepGoing() {
    std::lock_guard<std::mutex> lock(mutex);
    if (remaining == 0) return false;
    --remaining;
    return true;
}

bool ThreadSaftyTimer::keepGoing() {
    const long double now = clock();
    // A failed clock reading (negative) must end the calculation: otherwise
    // -1 stays below every deadline and the loop never stops.
    if (!(now >= 0)) return false;
    return now < deadline;  // false for an unordered comparison too
}
