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
    // Compared as the deadline is stored, so that a reading equal to the
    // one the deadline was built from is not below it.
    return static_cast<double>(now) < deadline;  // false when unordered
}
