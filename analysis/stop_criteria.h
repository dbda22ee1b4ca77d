#pragma once
// Stop criteria asked by the sampling loops after every credited sample.
#include <mutex>

#include "kestrin/cpu_clock.h"

// No virtual destructor on purpose: criteria live on the stack of the caller
// and are never deleted through a base pointer.
class TimerBase {
public:
    // True: take another sample.
    virtual bool keepGoing() = 0;

protected:
    ~TimerBase() = default;
};

// A fixed number of further samples; safe to share between sampling threads.
class IterationCounter : public TimerBase {
public:
    explicit IterationCounter(unsigned n) : remaining(n) {}
    bool keepGoing() override;

    unsigned remaining;
    std::mutex mutex;
};

// A deadline in process user CPU seconds.
class ThreadSaftyTimer : public TimerBase {
public:
    using Clock = long double (*)();

    // The clock is the process CPU clock; tests may pass another.
    explicit ThreadSaftyTimer(double deadline, Clock clock = processUserSeconds)
        : deadline(deadline), clock(clock) {}
    bool keepGoing() override;

    double deadline;
    Clock clock;
};
