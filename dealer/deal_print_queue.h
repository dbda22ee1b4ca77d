#pragma once
// Accepted deals of every worker, printed by one thread at a time so that
// no worker waits for the console while it keeps up. Behind a reader that
// stops taking output the queue fills, and then the workers wait for it.
#include <atomic>
#include <condition_variable>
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
// Makes every later write to standard output fail for the reason error, as
// writes to a descriptor that was closed at the start do.
void failStandardOutput(int error);
// The reason (an errno value) of the first failed write to standard output;
// 0 while none has failed. Any thread may ask, as often as every deal.
int standardOutputFailure();

class DealPrintQueue {
public:
    using Printer = std::function<void(const kestrin::Hands&)>;

    // Deals that may wait for the printer (32 bytes each: 256 KiB, twice,
    // as one batch is being printed while the next fills). Enough for the
    // printer to take long batches while the workers go on; small enough
    // that a reader who never reads (a pager left open, a stalled
    // terminal) costs next to nothing.
    static constexpr std::size_t kCapacity = 8192;

    // Reserves the room of both batches: adding a deal never allocates.
    DealPrintQueue();
    DealPrintQueue(const DealPrintQueue&) = delete;
    DealPrintQueue& operator=(const DealPrintQueue&) = delete;
    // Prints what is still pending (a failure path may leave deals behind).
    ~DealPrintQueue();

    void setPrinter(Printer p) { printer = std::move(p); }
    // Appends a deal. When kCapacity deals are pending, waits for the
    // printing thread to take them, or prints them itself when no thread is
    // printing; after stop() it appends without waiting.
    void push(const kestrin::Hands& deal);
    // Prints everything pending unless another thread is printing already;
    // throws std::runtime_error when standard output cannot be written.
    void flush();
    // Writes text between deals, never inside one; waits for the printing
    // thread rather than dropping the text. False when standard output
    // cannot be written.
    bool writeText(const char* text, std::size_t length);
    // The run is over: no push waits any more, so no worker waits for a
    // printer that may never come back.
    void stop();

private:
    class PrintTurn;
    // With the lock held and no thread printing: prints the pending deals
    // (more batches while the queue fills up again and no text waits), and
    // holds the lock
    // again when it returns or throws.
    void printPending(std::unique_lock<std::mutex>& lock);

    // Guards pending, printingTurn, textsWaiting and stopped.
    std::mutex queueMutex;
    // Told when pending empties, a print turn ends or the queue stops.
    std::condition_variable changed;
    std::vector<kestrin::Hands> pending;
    // The batch being printed; only the thread whose turn it is touches it.
    std::vector<kestrin::Hands> batch;
    // A thread writes to standard output (one at a time). Set under the
    // lock; flush reads it without, so that the workers do not crowd the
    // lock while a turn writes.
    std::atomic<bool> printingTurn{false};
    // Threads waiting in writeText. They have the next turn: a turn ends
    // after its batch for them, full queue or not, and no flush or push
    // starts another before them.
    std::size_t textsWaiting = 0;
    bool stopped = false;
    Printer printer;
};
