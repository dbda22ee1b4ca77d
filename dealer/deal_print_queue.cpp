#include "dealer/deal_print_queue.h"

#include <libintl.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "dealer/dealer_config.h"
#include "dealer/stop_signals.h"

namespace {

// The reason of the first failed write: errno is long gone by the time a
// later check reports it.
std::atomic<int> outputFailure{0};

// Called right after a write to standard output.
void noteOutputFailure() {
    if (std::cout) return;
    int none = 0;
    outputFailure.compare_exchange_strong(none, errno ? errno : EIO);
}

}  // namespace

std::runtime_error outputError(int error) {
    return std::runtime_error(
        formatMessage(gettext("Error while writing to standard output: %1%"), std::strerror(error)));
}

void failStandardOutput(int error) {
    int none = 0;
    outputFailure.compare_exchange_strong(none, error);
    std::cout.setstate(std::ios_base::badbit);
}

int standardOutputFailure() { return outputFailure.load(std::memory_order_relaxed); }

void checkStandardOutput() {
    noteOutputFailure();
    if (std::cout) return;
    throw outputError(outputFailure.load());
}

// The right to write to standard output, from its making (with the lock
// held, and no other turn under way) to its end. The holder releases the
// lock while it writes, so that workers go on adding deals meanwhile.
class DealPrintQueue::PrintTurn {
public:
    PrintTurn(DealPrintQueue& queue, std::unique_lock<std::mutex>& lock) : queue(queue), lock(lock) {
        queue.printingTurn = true;
    }
    ~PrintTurn() {
        if (!lock.owns_lock()) lock.lock();
        queue.printingTurn = false;
        queue.changed.notify_all();
    }
    PrintTurn(const PrintTurn&) = delete;
    PrintTurn& operator=(const PrintTurn&) = delete;

private:
    DealPrintQueue& queue;
    std::unique_lock<std::mutex>& lock;
};

DealPrintQueue::DealPrintQueue() {
    pending.reserve(kCapacity);
    batch.reserve(kCapacity);
}

DealPrintQueue::~DealPrintQueue() {
    if (!printer) return;
    try {
        for (const kestrin::Hands& deal : pending) printer(deal);
    } catch (...) {
        // A destructor must not throw; the stream is gone anyway.
    }
}

void DealPrintQueue::printPending(std::unique_lock<std::mutex>& lock) {
    PrintTurn turn(*this, lock);
    // A queue full again after a batch means that the printer does not keep
    // up: this thread goes on printing rather than hand the turn to a
    // waiting worker, which would first have to wake.
    do {
        batch.swap(pending);
        changed.notify_all();  // room again for the workers waiting to add
        lock.unlock();
        try {
            for (const kestrin::Hands& deal : batch) printer(deal);
        } catch (...) {
            batch.clear();
            throw;
        }
        batch.clear();
        checkStandardOutput();
        lock.lock();
    } while (pending.size() >= kCapacity && textsWaiting == 0);
}

void DealPrintQueue::push(const kestrin::Hands& deal) {
    std::unique_lock<std::mutex> lock(queueMutex);
    while (pending.size() >= kCapacity && !stopped) {
        if (printingTurn || textsWaiting > 0)
            changed.wait(lock);
        else
            printPending(lock);
    }
    pending.push_back(deal);
}

void DealPrintQueue::flush() {
    // A turn that ends just after this look is no loss: its thread, or a
    // later flush, prints what is left.
    if (printingTurn.load(std::memory_order_relaxed)) return;
    std::unique_lock<std::mutex> lock(queueMutex);
    // A waiting text goes first, or printers that take turn after turn
    // could keep it waiting for good.
    if (printingTurn || textsWaiting > 0) return;
    printPending(lock);
}

bool DealPrintQueue::writeText(const char* text, std::size_t length) {
    std::unique_lock<std::mutex> lock(queueMutex);
    ++textsWaiting;
    changed.wait(lock, [this] { return !printingTurn; });
    --textsWaiting;
    PrintTurn turn(*this, lock);
    lock.unlock();
    writeStandardOutput(text, length);
    noteOutputFailure();
    return static_cast<bool>(std::cout);
}

void DealPrintQueue::stop() {
    std::lock_guard<std::mutex> lock(queueMutex);
    stopped = true;
    changed.notify_all();
}
