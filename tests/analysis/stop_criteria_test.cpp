#include "analysis/stop_criteria.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

TEST(IterationCounter, AnswersTrueNTimesThenFalseForEver) {
    for (unsigned n : {0u, 1u, 3u}) {
        IterationCounter counter(n);
        for (unsigned i = 0; i < n; ++i) EXPECT_TRUE(counter.keepGoing()) << "n " << n << " ask " << i;
        EXPECT_FALSE(counter.keepGoing()) << "n " << n;
        EXPECT_FALSE(counter.keepGoing()) << "n " << n;
    }
}

long double clockAt10() { return 10.0L; }
long double failedClock() { return -1.0L; }

TEST(ThreadSaftyTimer, ComparesTheClockWithTheDeadline) {
    struct Case {
        double deadline;
        ThreadSaftyTimer::Clock clock;
        bool expected;
    } cases[] = {
        {10.001, clockAt10, true},
        {10.0, clockAt10, false},  // strictly below
        {9.0, clockAt10, false},
        {std::numeric_limits<double>::quiet_NaN(), clockAt10, false},
        {std::numeric_limits<double>::infinity(), clockAt10, true},
        // A failed reading must stop the loop, whatever the deadline.
        {1e9, failedClock, false},
        {std::numeric_limits<double>::infinity(), failedClock, false},
    };
    for (const Case& c : cases) {
        ThreadSaftyTimer timer(c.deadline, c.clock);
        EXPECT_EQ(timer.keepGoing(), c.expected) << "deadline " << c.deadline;
    }
}

// A simulated process clock: every question stands for `work` seconds of
// CPU time, and the clock shows that time floored to whole milliseconds.
struct SimulatedWork {
    static long double elapsed;
    static unsigned readings;
    static long double read() {
        ++readings;
        return std::floor(elapsed * 1000) / 1000;
    }
    SimulatedWork() {
        elapsed = 0;
        readings = 0;
    }
};
long double SimulatedWork::elapsed = 0;
unsigned SimulatedWork::readings = 0;

// Samples from a few microseconds (late in a hand) to several milliseconds:
// the loop stops within about a millisecond of work past the deadline, and
// the clock is read about once a millisecond, not after every sample.
TEST(ThreadSaftyTimer, ReadsTheClockAboutOnceAMillisecondOfWork) {
    const double budget = 0.5;
    for (long double work : {1e-6L, 3e-6L, 40e-6L, 0.3e-3L, 2e-3L, 7e-3L}) {
        SimulatedWork sim;
        ThreadSaftyTimer timer(budget, SimulatedWork::read);
        unsigned questions = 0;
        do {
            sim.elapsed += work;
            ++questions;
        } while (timer.keepGoing());
        SCOPED_TRACE(testing::Message() << "work per sample " << work << " s");
        EXPECT_GE(sim.elapsed, budget);
        EXPECT_LE(sim.elapsed, budget + std::max(3e-3L, 2 * work));
        EXPECT_LE(SimulatedWork::readings, std::min(questions, 2 * 500u + 64));
        EXPECT_GE(SimulatedWork::readings, std::min(questions, 500u / 4));
    }
}

// After a fast phase has lengthened the stride, slower samples shorten it
// again, so the loop still ends near its deadline.
TEST(ThreadSaftyTimer, SlowerSamplesShortenTheStride) {
    SimulatedWork sim;
    ThreadSaftyTimer timer(1.0, SimulatedWork::read);
    while (sim.elapsed < 0.1L && timer.keepGoing()) sim.elapsed += 1e-6L;
    const unsigned fast = timer.stride();
    EXPECT_GE(fast, 500u);
    do sim.elapsed += 1e-4L;
    while (timer.keepGoing());
    EXPECT_LT(timer.stride(), fast / 20);
    EXPECT_LE(sim.elapsed, 1.0L + 3e-3L);
}

long double frozenClock() {
    ++SimulatedWork::readings;
    return 10.0L;
}

// Once a reading reaches the deadline the answer stays false, even for a
// clock that would read lower again; a clock that stops advancing is read
// ever more rarely, but still read.
TEST(ThreadSaftyTimer, FalseStaysFalseAndAStuckClockIsStillRead) {
    SimulatedWork sim;
    ThreadSaftyTimer stuck(11.0, frozenClock);
    for (int i = 0; i < 100000; ++i) ASSERT_TRUE(stuck.keepGoing());
    EXPECT_GE(SimulatedWork::readings, 10u);
    EXPECT_LE(SimulatedWork::readings, 20u);

    SimulatedWork::elapsed = 1.0L;
    ThreadSaftyTimer timer(0.5, SimulatedWork::read);
    EXPECT_FALSE(timer.keepGoing());
    SimulatedWork::elapsed = 0;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(timer.keepGoing());
}

TEST(ThreadSaftyTimer, RealClockPassedDeadlineStops) {
    ThreadSaftyTimer past(static_cast<double>(processUserSeconds()) - 1);
    EXPECT_FALSE(past.keepGoing());
    ThreadSaftyTimer future(static_cast<double>(processUserSeconds()) + 3600);
    EXPECT_TRUE(future.keepGoing());
}

}  // namespace
