#pragma once
// Accepted deals of every worker, printed by one thread at a time so that
// no worker ever waits for the console.
#include <cstddef>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "kestrin/card.h"

// Throws std::runtime_error with the system's reason when a write to
// standard output has failed (a full disk, a closed descriptor).
void checkStandardOutput();
// The error that checkStandardOutput throws, for the reason error (errno).
std::runtime_error outputError(int error);

class DealPrintQueue {
public:
    using Printer = std::function<void(const kestrin::Hands&)>;

    DealPrintQueue() = default;
    DealPrintQueue(const DealPrintQueue&) = delete;
    DealPrintQueue& operator=(const DealPrintQueue&) = delete;
    // Prints what is still pending (a failure path may leave deals behind).
    ~DealPrintQueue();

    void setPrinter(Printer p) { printer = std::move(p); }
    void push(const kestrin::Hands& deal);
    // Prints everything pending unless another thread is printing already;
    // throws std::runtime_error when standard output cannot be written.
    void flush();
    // Writes script output between deals, never inside one; waits for the
    // printing thread rather than dropping the text. False when standard
    // output cannot be written.
    bool writeText(const char* text, std::size_t length);

private:
    std::vector<kestrin::Hands> pending;
    std::mutex queueMutex;
    // Taken by flush only with try_lock; lock order: printMutex, then queueMutex.
    std::mutex printMutex;
    Printer printer;
};
