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

// A deadline in process user CPU seconds. Late in a hand a sample takes a few
// microseconds, less than a reading of the process times costs the kernel, so
// the clock is read only every `stride` questions, the stride adapted so that
// readings come about a millisecond of work apart. The stop rule stays: the
// answer turns false at the first reading that is not below the deadline,
// and stays false.
class ThreadSaftyTimer : public TimerBase {
public:
    using Clock = long double (*)();

    // The clock is the process CPU clock; tests may pass another.
    explicit ThreadSaftyTimer(double deadline, Clock clock = processUserSeconds)
        : deadline(deadline), clock(clock) {}
    bool keepGoing() override;

    // Questions answered per clock reading (the first question always reads).
    unsigned stride() const { return stride_; }

    double deadline;
    Clock clock;

private:
    void adaptStride(long double now);

    unsigned stride_ = 1;
    unsigned untilReading_ = 0;
    long double lastReading_ = -1;
    bool expired_ = false;
};
