// Deals per CPU second of the generator on one thread, and how the rate
// grows with the number of worker threads.
//
//   bench_shufflon_deals [deals per run, default 2000000]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "dealer/deal_print_queue.h"
#include "dealer/deal_printers.h"
#include "dealer/dealer_config.h"
#include "dealer/fixed_cards_dealer.h"
#include "dealer/worker.h"
#include "kestrin/cpu_clock.h"

namespace {

// Result of one run: the elapsed wall time, the process user CPU time over the same span, and the
// deals the workers report.
struct Timing {
    double wallSeconds;
    double cpuSeconds;
    std::uint64_t dealt;
};

// Runs `threads` workers until `deals` deals are accepted, as the program does.
Timing runWorkers(const DealerConfig& config, int threads, int deals) {
    FixedCardsDealer dealer;
    dealer.setFixedHands(config.hands);
    DealPrintQueue queue;
    // printNone does nothing, so accepted deals cost no console time.
    queue.setPrinter(printNone);
    std::atomic<int> remaining(deals);
    ScriptSources scripts(config.scriptFileNames);
    // A list never moves its elements, so each Worker stays where the threads' references point.
    std::list<Worker> workers;
    // Each worker gets a distinct number: with 4 threads, 1000 to 1003.
    for (int i = 0; i < threads; ++i) workers.emplace_back(scripts, dealer, remaining, queue, 1000u + i);
    const long double cpuStart = kestrin::processUserSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    std::vector<std::thread> running;
    // Threads start for every worker but the first, which runs on this thread, so a single worker
    // starts no thread at all.
    for (auto it = std::next(workers.begin()); it != workers.end(); ++it) running.emplace_back(std::ref(*it));
    workers.front()();
    // The threads are joined before the clocks are read, so all their work falls inside the timing
    // and the sums below read settled counts.
    for (std::thread& t : running) t.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = static_cast<double>(kestrin::processUserSeconds() - cpuStart);
    std::uint64_t dealt = 0;
    for (const Worker& w : workers) dealt += w.dealt();
    return {wall, cpu, dealt};
}

void report(const char* what, int threads, const Timing& t) {
    // A zero time prints a rate of 0 instead of dividing by it.
    std::printf("%-34s threads %2d  dealt %10llu  wall %7.3f s  cpu %7.3f s  %11.0f deals/cpu-s  %11.0f deals/wall-s\n",
                what, threads, static_cast<unsigned long long>(t.dealt), t.wallSeconds, t.cpuSeconds,
                t.cpuSeconds > 0 ? t.dealt / t.cpuSeconds : 0.0, t.wallSeconds > 0 ? t.dealt / t.wallSeconds : 0.0);
    // Flushed so that each row appears as soon as its run ends, also when output goes to a pipe.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument gives 0 deals.
    const int deals = argc > 1 ? std::atoi(argv[1]) : 2000000;

    {
        FixedCardsDealer dealer;
        const kestrin::CardSet none[4] = {};
        dealer.setFixedHands(none);
        std::mt19937_64 engine(1);
        kestrin::Hands deal{};
        kestrin::CardSet mix = 0;
        const long double start = kestrin::processUserSeconds();
        for (int i = 0; i < deals; ++i) {
            dealer.dealHands(deal, engine);
            // Folding the first hand into mix, which is printed below, keeps the loop's results in
            // use.
            mix ^= deal[0];
        }
        const double cpu = static_cast<double>(kestrin::processUserSeconds() - start);
        std::printf("%-34s threads  1  dealt %10d  cpu %7.3f s  %11.0f deals/cpu-s  (%llx)\n", "fixed-cards dealer alone",
                    deals, cpu, cpu > 0 ? deals / cpu : 0.0, static_cast<unsigned long long>(mix & 0xf));
    }

    DealerConfig plain;
    report("worker, no script", 1, runWorkers(plain, 1, deals));

    const std::string path = "/tmp/bench_shufflon_filter.lua";
    // The scripted runs read this file through scriptFileNames.
    std::ofstream(path) << "function filter() return N:nt(15, 17) end\n"
                           "function stats() count('hcp', S:hcp()) end\n";
    DealerConfig scripted;
    scripted.scriptFileNames = {path};
    // About one deal in 20 passes the filter: ask for a twentieth.
    const int wanted = deals / 20;
    report("worker, 1NT filter + stats", 1, runWorkers(scripted, 1, wanted));

    const unsigned int cores = processorCount();
    // The thread count doubles from 2 up to the core count, at most 16: on 8 cores the runs use 2,
    // 4 and 8 threads.
    for (int threads = 2; threads <= static_cast<int>(cores) && threads <= 16; threads *= 2)
        report("worker, 1NT filter + stats", threads, runWorkers(scripted, threads, wanted));
    std::remove(path.c_str());
    return 0;
}
