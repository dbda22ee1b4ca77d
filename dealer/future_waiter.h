#pragma once
// The end of a run, on every way out of it: the workers, the queue, the
// dealer and the counter are used by the worker threads until each future
// is ready, so nothing may be released before.
#include <atomic>
#include <future>
#include <list>

#include "dealer/deal_print_queue.h"

// Stops the dealing and waits for every future when it goes away.
class FutureWaiter {
public:
    FutureWaiter(std::list<std::future<void>>& futures, std::atomic<int>& remaining, DealPrintQueue& queue)
        : futures(futures), remaining(remaining), queue(queue) {}
    ~FutureWaiter() {
        remaining.store(0);
        // A worker waiting for room in the queue must not wait for a
        // printer that may be stalled for good.
        queue.stop();
        for (std::future<void>& f : futures)
            if (f.valid()) f.wait();
    }
    FutureWaiter(const FutureWaiter&) = delete;
    FutureWaiter& operator=(const FutureWaiter&) = delete;

private:
    std::list<std::future<void>>& futures;
    std::atomic<int>& remaining;
    DealPrintQueue& queue;
};
