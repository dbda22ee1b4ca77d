#include "dealer/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iostream>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// The exit status a shell gives a process killed by sig; used only should
// the signal's default action fail to end the process.
constexpr int kSignalStatusBase = 128;

// The handler reads and writes these, so they must be lock-free.
static_assert(std::atomic<int>::is_always_lock_free, "atomic int must be lock-free");
// Every worker reads stopSignal for every deal, and the printing thread
// changes writesUnderWay twice per deal: on one cache line (64 bytes on the
// processors we build for), the workers' reads would slow each write.
constexpr std::size_t kCacheLine = 64;
// The first stop signal that came; 0 while none has.
alignas(kCacheLine) std::atomic<int> stopSignal{0};
// Writes to standard output under way.
alignas(kCacheLine) std::atomic<int> writesUnderWay{0};

// Ends the process by sig with the signal's default action, as if no
// handler had been installed. Async-signal-safe.
void endBy(int sig) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(kSignalStatusBase + sig);
}

// Runs on whichever thread the signal finds; touches atomics only.
void onStopSignal(int sig) {
    int none = 0;
    if (!stopSignal.compare_exchange_strong(none, sig)) endBy(sig);  // the second signal
    if (writesUnderWay.load() == 0) endBy(sig);
    // Otherwise the write under way ends the program when it is done.
}

}  // namespace

void installStopSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // A write to a terminal interrupted before its first byte starts again
    // instead of failing; one interrupted later goes on with the rest.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : kStopSignals) sigaddset(&action.sa_mask, sig);
    for (int sig : kStopSignals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
}

bool stopRequested() { return stopSignal.load(std::memory_order_relaxed) != 0; }

void writeStandardOutput(const char* text, std::size_t length) {
    writesUnderWay.fetch_add(1);
    // A signal seen here came before the write began: its handler found no
    // write under way and is ending the program already.
    if (stopSignal.load() == 0) {
        std::cout.write(text, static_cast<std::streamsize>(length));
        std::cout.flush();
    }
    if (writesUnderWay.fetch_sub(1) == 1) {
        const int sig = stopSignal.load();
        if (sig != 0) endBy(sig);
    }
}
