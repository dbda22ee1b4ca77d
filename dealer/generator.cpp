#include "dealer/generator.h"

#include <libintl.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <exception>
#include <future>
#include <iomanip>
#include <iostream>
#include <list>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "dealer/console_code_page.h"
#include "dealer/deal_print_queue.h"
#include "dealer/dealer_config.h"
#include "dealer/fixed_cards_dealer.h"
#include "dealer/future_waiter.h"
#include "dealer/script_sources.h"
#include "dealer/standard_descriptors.h"
#include "dealer/stop_signals.h"
#include "dealer/worker.h"
#include "kestrin/cpu_clock.h"
#include "kestrin/message_catalogues.h"
#include "kestrin/program_path.h"

namespace {

constexpr const char* kTextDomain = "shufflon";

// seed = first value of a fresh random device + a per-worker term + the
// calendar time, summed in 32 bits.
std::uint64_t workerSeed(std::uint32_t term) {
    std::random_device device;
    const std::uint32_t sum = static_cast<std::uint32_t>(device()) + term +
                              static_cast<std::uint32_t>(std::time(nullptr));
    return sum;
}

// Writes one line through the queue, whole: a stop signal ends the program
// before or after it, never inside.
void writeLine(DealPrintQueue& queue, const std::ostringstream& line) {
    const std::string text = line.str();
    if (!queue.writeText(text.data(), text.size())) checkStandardOutput();
}

void writeSummary(std::ostream& os, std::uint64_t dealt, long double cpuSeconds, int threads) {
    os << gettext("Number of hands dealt:") << ' ' << dealt << ". " << gettext("CPU time usage [sec]:")
       << ' ' << std::fixed << std::setprecision(2) << cpuSeconds / threads;
    os.unsetf(std::ios_base::floatfield);
    os.precision(6);
    os << " (x" << threads << ' '
       << ngettext("thread", "threads", static_cast<unsigned long>(threads)) << ")." << std::endl;
}

int runDeals(DealerConfig& config) {
    DealPrintQueue queue;
    std::atomic<int> remaining(static_cast<int>(config.num));
    FixedCardsDealer dealer;
    ScriptSources scripts(config.scriptFileNames);
    Worker mainWorker(scripts, dealer, remaining, queue,
                      workerSeed(static_cast<std::uint32_t>(config.threads)));
    readConfiguration(config, mainWorker.luaState());
    queue.setPrinter(config.printer);
    dealer.setFixedHands(config.hands);
    remaining.store(static_cast<int>(config.num));

    const long double cpuStart = processUserSeconds();
    std::list<Worker> workers;
    std::list<std::future<void>> futures;
    FutureWaiter waiter(futures, remaining, queue);
    for (int i = 0; i + 1 < config.threads; ++i) {
        workers.emplace_back(scripts, dealer, remaining, queue, workerSeed(static_cast<std::uint32_t>(i)));
        std::packaged_task<void()> task(std::ref(workers.back()));
        // The future is kept before the thread exists, so the waiter above
        // always sees it; a task that never ran leaves it broken, not pending.
        futures.push_back(task.get_future());
        std::thread(std::move(task)).detach();
    }
    mainWorker();
    for (std::future<void>& f : futures) f.get();
    queue.flush();

    for (Worker& worker : workers) {
        for (const auto& entry : worker.statistics()) mainWorker.statistics()[entry.first].merge(entry.second);
        mainWorker.addDealt(worker.dealt());
    }
    for (const auto& entry : mainWorker.statistics()) {
        std::ostringstream line;
        line << entry.first << ": ";
        write(line, entry.second);
        writeLine(queue, line);
    }
    std::ostringstream summary;
    writeSummary(summary, mainWorker.dealt(), processUserSeconds() - cpuStart, config.threads);
    writeLine(queue, summary);
    checkStandardOutput();
    return 0;
}

}  // namespace

int runGenerator(int argc, const char* const* argv) {
    // Before any file is opened: the catalogues, the scripts, a script's own.
    if (occupyClosedStandardDescriptors()) failStandardOutput(EBADF);
    installStopSignalHandlers();
    ConsoleCodePageGuard codePage;
    kestrin::setUpMessageCatalogues(kTextDomain, kestrin::programPath(argc > 0 ? argv[0] : nullptr));
    DealerConfig config;
    const CommandLine asked = parseCommandLine(argc, argv, config);
    if (asked == CommandLine::refused) return 1;
    try {
        if (asked == CommandLine::run) return runDeals(config);
        // The text of --help or --version, as any other output, must have been written.
        std::cout.flush();
        checkStandardOutput();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
    } catch (...) {
        std::cerr << gettext("unexpected error") << std::endl;
    }
    return 1;
}
