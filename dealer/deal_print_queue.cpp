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

void checkStandardOutput() {
    noteOutputFailure();
    if (std::cout) return;
    throw outputError(outputFailure.load());
}

DealPrintQueue::~DealPrintQueue() {
    if (!printer) return;
    try {
        for (const kestrin::Hands& deal : pending) printer(deal);
    } catch (...) {
        // A destructor must not throw; the stream is gone anyway.
    }
}

void DealPrintQueue::push(const kestrin::Hands& deal) {
    std::lock_guard<std::mutex> lock(queueMutex);
    pending.push_back(deal);
}

void DealPrintQueue::flush() {
    std::unique_lock<std::mutex> printing(printMutex, std::try_to_lock);
    if (!printing.owns_lock()) return;
    std::vector<kestrin::Hands> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        batch.swap(pending);
    }
    for (const kestrin::Hands& deal : batch) printer(deal);
    checkStandardOutput();
}

bool DealPrintQueue::writeText(const char* text, std::size_t length) {
    std::lock_guard<std::mutex> printing(printMutex);
    writeStandardOutput(text, length);
    noteOutputFailure();
    return static_cast<bool>(std::cout);
}
