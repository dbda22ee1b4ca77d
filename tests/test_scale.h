#pragma once
// Counts of randomized test cases scale with KESTRIN_TEST_SCALE (percent),
// which the sanitizer build lowers so its run stays short; slack on times
// grows in that build, and limits that a test is not about are generous.
#include <algorithm>
#include <cstdlib>

namespace testing_support {

inline int scaled(int count) {
    const char* env = std::getenv("KESTRIN_TEST_SCALE");
    int percent = env ? std::atoi(env) : 100;
    if (percent <= 0) percent = 100;
    return std::max(1, count * percent / 100);
}

// How many times slower the sanitizer build runs our code, for bounds on time.
#ifdef KESTRIN_CHECKING_BUILD
constexpr double buildSlowdown = 3.0;
#else
constexpr double buildSlowdown = 1.0;
#endif

// Slack for a bound on time, in seconds, for the build at hand.
inline double timeSlack(double seconds) { return seconds * buildSlowdown; }

// The CPU-time limit of a constraint in a test that is not about the limit:
// an hour, which no such test comes near, sanitized or on a busy machine.
constexpr double generousLimitSeconds = 3600;

}  // namespace testing_support
