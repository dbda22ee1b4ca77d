/*
 * Reads the process's CPU time through getrusage, with or without system time and floored to whole
 * milliseconds, and the calling thread's CPU time through clock_gettime to the nanosecond; a
 * failed read gives -1.0.
 */
#include "kestrin/cpu_clock.h"

#include <sys/resource.h>
#include <sys/time.h>
#include <time.h>

namespace kestrin {

namespace {
constexpr long double millisecondsPerSecond = 1000.0L;
constexpr long long microsecondsPerMillisecond = 1000;
constexpr long double nanosecondsPerSecond = 1e9L;

// Truncates the microseconds, so 2 s and 999999 µs gives 2999 ms.
long long wholeMilliseconds(const timeval& t) {
    return static_cast<long long>(t.tv_sec) * 1000 +
           static_cast<long long>(t.tv_usec) / microsecondsPerMillisecond;
}

// The user time alone, or with the system time, of one reading.
long double processSeconds(bool withSystem) {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return -1.0L;
    timeval total = usage.ru_utime;
    // timeradd carries microseconds past one million into the seconds before the total is floored.
    if (withSystem) timeradd(&usage.ru_utime, &usage.ru_stime, &total);
    return static_cast<long double>(wholeMilliseconds(total)) / millisecondsPerSecond;
}

}  // namespace

long double processUserSeconds() { return processSeconds(false); }

long double processCpuSeconds() { return processSeconds(true); }

long double threadCpuSeconds() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return -1.0L;
    return static_cast<long double>(now.tv_sec) + static_cast<long double>(now.tv_nsec) / nanosecondsPerSecond;
}

}  // namespace kestrin
