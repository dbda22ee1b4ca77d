#include "kestrin/cpu_clock.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Busy work that the optimiser cannot drop.
volatile unsigned long long sink;
void spinFor(long double cpuSeconds) {
    const long double start = kestrin::processUserSeconds();
    unsigned long long x = 1;
    while (kestrin::processUserSeconds() - start < cpuSeconds)
        for (int i = 0; i < 100000; ++i) x = x * 6364136223846793005ULL + 1;
    sink = x;
}

TEST(ProcessClock, MillisecondReadingsThatNeverDecrease) {
    long double last = kestrin::processUserSeconds();
    ASSERT_GE(last, 0.0L);
    for (int i = 0; i < 2000; ++i) {
        long double now = kestrin::processUserSeconds();
        ASSERT_GE(now, last);
        // Whole milliseconds only.
        long double ms = now * 1000.0L;
        ASSERT_LT(std::fabs(ms - std::round(ms)), 1e-6L);
        last = now;
    }
}

TEST(ProcessClock, GrowsWithWorkNotWithSleep) {
    const long double start = kestrin::processUserSeconds();
    spinFor(0.05L);
    const long double busy = kestrin::processUserSeconds();
    EXPECT_GE(busy - start, 0.05L);
    EXPECT_LT(busy - start, 1.0L);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(kestrin::processUserSeconds() - busy, 0.1L);
}

TEST(ProcessClock, CountsOtherThreads) {
    const long double start = kestrin::processUserSeconds();
    std::thread worker([] { spinFor(0.05L); });
    worker.join();
    EXPECT_GE(kestrin::processUserSeconds() - start, 0.05L);
}

// Work in the kernel mostly, until clock has grown by seconds: system calls
// that the C library cannot answer by itself.
long double callTheKernelFor(long double (*clock)(), long double seconds) {
    const long double start = clock();
    while (clock() - start < seconds)
        for (int i = 0; i < 1000; ++i) syscall(SYS_getppid);
    return clock() - start;
}

// How far two readings of the same time by the two clocks may differ: the
// process clock's milliseconds, and the readings a little apart.
constexpr long double clocksApart = 0.02L;

// The kernel's time on the process's behalf counts too, in one clock that
// is never behind the user time. The kernel splits a thread's time into
// user and system time by sampling at its clock ticks, which a thread on a
// busy processor may miss, so the split is not asserted: the total is, as
// the thread clock, exact, counts it.
TEST(ProcessClock, CpuSecondsAddTheSystemTime) {
    const long double user = kestrin::processUserSeconds();
    const long double start = kestrin::processCpuSeconds();
    ASSERT_GE(start, user);
    const long double thread = kestrin::threadCpuSeconds();
    const long double spent = callTheKernelFor(kestrin::processCpuSeconds, 0.2L);
    // Were the system time left out, the loop would run on until the user
    // time alone came to the target.
    EXPECT_LT(kestrin::threadCpuSeconds() - thread, spent + clocksApart);
    EXPECT_GE(kestrin::processCpuSeconds(), kestrin::processUserSeconds());
}

// The calling thread's own time, in the kernel too, and nothing of what
// another thread of the process spends.
TEST(ThreadClock, CountsTheCallingThreadAlone) {
    const long double start = kestrin::threadCpuSeconds();
    ASSERT_GE(start, 0.0L);
    std::thread worker([] { spinFor(0.2L); });
    worker.join();
    EXPECT_LT(kestrin::threadCpuSeconds() - start, 0.05L);

    // This thread is the process's only busy one: both clocks see the same
    // time, most of it spent in the kernel.
    const long double process = kestrin::processCpuSeconds();
    const long double spent = callTheKernelFor(kestrin::threadCpuSeconds, 0.2L);
    EXPECT_NEAR(kestrin::processCpuSeconds() - process, spent, clocksApart);
}

}  // namespace
