#include "kestrin/cpu_clock.h"

#include <sys/resource.h>
#include <sys/time.h>

namespace kestrin {

namespace {
constexpr long double millisecondsPerSecond = 1000.0L;
constexpr long long microsecondsPerMillisecond = 1000;
}  // namespace

long double processUserSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return -1.0L;
    const long long milliseconds =
        static_cast<long long>(usage.ru_utime.tv_sec) * 1000 +
        static_cast<long long>(usage.ru_utime.tv_usec) / microsecondsPerMillisecond;
    return static_cast<long double>(milliseconds) / millisecondsPerSecond;
}

}  // namespace kestrin
