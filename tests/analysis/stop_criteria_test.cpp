#include "analysis/stop_criteria.h"

#include <gtest/gtest.h>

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

TEST(ThreadSaftyTimer, RealClockPassedDeadlineStops) {
    ThreadSaftyTimer past(static_cast<double>(processUserSeconds()) - 1);
    EXPECT_FALSE(past.keepGoing());
    ThreadSaftyTimer future(static_cast<double>(processUserSeconds()) + 3600);
    EXPECT_TRUE(future.keepGoing());
}

}  // namespace
