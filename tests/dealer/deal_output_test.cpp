/*
 * Tests for the deal printers and for DealPrintQueue, which takes deals from workers and hands
 * them one at a time to a printer, and also writes script text to standard output. The printers
 * are compared byte for byte with known layouts, and they are checked for recovering after a
 * failed allocation. The queue is checked for order of arrival and for printing each deal exactly
 * once under many threads. It is also checked for blocking a worker when full, and for letting
 * that worker go on stop, on a failing printer, on a failing worker or at the end of the run.
 * Stalls come from StalledReader, and sleeping threads are found through /proc. A signal handler
 * can hold a woken thread so steps happen in a chosen order.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <future>
#include <iostream>
#include <list>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "dealer/deal_print_queue.h"
#include "dealer/deal_printers.h"
#include "dealer/dealer_config.h"
#include "dealer/fixed_cards_dealer.h"
#include "dealer/future_waiter.h"
#include "dealer/scratch_files.h"
#include "dealer/script_sources.h"
#include "dealer/worker.h"
#include "kestrin/hand_notation.h"
#include "poll_until.h"
#include "proc_stat.h"
#include "test_allocation.h"

namespace {

// Parses four hand texts, given as North, East, South, West, into seats 0 to 3, so d[0] is always
// North. Each text lists the suits separated by dots.
kestrin::Hands deal(const char* n, const char* e, const char* s, const char* w) {
    kestrin::Hands out{};
    const char* texts[4] = {n, e, s, w};
    // An empty text between dots is a void, as in "AKQJT98..AKQ.AKQ".
    for (int seat = 0; seat < 4; ++seat) kestrin::parseCardSet(out[seat], texts[seat], 0, true, false);
    return out;
}

// Captures what the printers write to standard output.
class CapturedOutput {
public:
    // Members are built in declaration order, so buffer exists before its streambuf is swapped
    // into std::cout; old keeps the previous buffer.
    CapturedOutput() : old(std::cout.rdbuf(buffer.rdbuf())) {}
    // Restores std::cout, so nothing written after this object is gone lands in a destroyed
    // buffer.
    ~CapturedOutput() { std::cout.rdbuf(old); }
    std::string text() const { return buffer.str(); }

private:
    std::ostringstream buffer;
    std::streambuf* old;
};

// Every hand holds a card in each suit, giving each layout one line per suit with no placeholder.
const kestrin::Hands kExample = deal("AKQJ.T98.765.432", "T98.765.432.AKQJ", "765.432.AKQJ.T98",
                                     "432.AKQJ.T98.765");
// Voids in several seats show how each layout writes an empty suit: nothing between dots in NESW
// and short, "-" in full.
const kestrin::Hands kVoids = deal("AKQJT98..AKQ.AKQ", "65432.AKQJT.J.JT", "7.98765432.T98.9",
                                   ".432.765432.8765432");

TEST(DealPrinters, WriteEachFormatByteForByte) {
    struct Case {
        const char* format;
        DealPrinter printer;
        const kestrin::Hands* deal;
        const char* text;
    };
    // Short puts North and South on 11 leading spaces, with West then six spaces then East between
    // them; full puts North and South on 9 leading spaces and pads West to 18 columns before East;
    // PBN is NESW behind "N:"; every layout but none and NESW ends with a blank line.
    const Case cases[] = {
        {"none", printNone, &kExample, ""},
        {"NESW", printNESW, &kExample, "AKQJ.T98.765.432 T98.765.432.AKQJ 765.432.AKQJ.T98 432.AKQJ.T98.765\n"},
        {"NESW voids", printNESW, &kVoids, "AKQJT98..AKQ.AKQ 65432.AKQJT.J.JT 7.98765432.T98.9 .432.765432.8765432\n"},
        {"short", printShort, &kExample,
         "           AKQJ.T98.765.432\n"
         "432.AKQJ.T98.765      T98.765.432.AKQJ\n"
         "           765.432.AKQJ.T98\n"
         "\n"},
        {"short voids", printShort, &kVoids,
         "           AKQJT98..AKQ.AKQ\n"
         ".432.765432.8765432      65432.AKQJT.J.JT\n"
         "           7.98765432.T98.9\n"
         "\n"},
        {"PBN", printPBN, &kExample, "N:AKQJ.T98.765.432 T98.765.432.AKQJ 765.432.AKQJ.T98 432.AKQJ.T98.765\n"},
        {"full", printFull, &kExample,
         "         AKQJ\n"
         "         T98\n"
         "         765\n"
         "         432\n"
         "432               T98\n"
         "AKQJ              765\n"
         "T98               432\n"
         "765               AKQJ\n"
         "         765\n"
         "         432\n"
         "         AKQJ\n"
         "         T98\n"
         "\n"},
        {"full voids", printFull, &kVoids,
         "         AKQJT98\n"
         "         -\n"
         "         AKQ\n"
         "         AKQ\n"
         "-                 65432\n"
         "432               AKQJT\n"
         "765432            J\n"
         "8765432           JT\n"
         "         7\n"
         "         98765432\n"
         "         T98\n"
         "         9\n"
         "\n"},
    };
    for (const Case& c : cases) {
        // A fresh capture per case, so each comparison sees only that printer's output.
        CapturedOutput out;
        c.printer(*c.deal);
        EXPECT_EQ(out.text(), c.text) << c.format;
    }
}

TEST(DealPrinters, ADealThatCannotBeWrittenFailsAndTheNextOneIsWhole) {
    const std::pair<const char*, DealPrinter> printers[] = {
        {"NESW", printNESW}, {"short", printShort}, {"full", printFull}, {"PBN", printPBN}};
    // The reference output is taken first, in this thread, before any allocation is made to fail.
    for (const auto& [format, printer] : printers) {
        std::string whole;
        {
            CapturedOutput out;
            printer(kExample);
            whole = out.text();
        }
        // This capture collects everything the helper thread writes, because std::cout is shared
        // by all threads.
        CapturedOutput out;
        // A fresh thread has a fresh deal buffer, whose first growth fails.
        // Nothing may leave the thread: an exception there would end the
        // whole suite instead of failing this test.
        std::thread([&, printer = printer, format = format] {
            testing_support::failNextAllocation();
            try {
                printer(kExample);
                // Reaching here means the failed allocation went unnoticed by the printer.
                ADD_FAILURE() << format << ": no error";
            } catch (const std::runtime_error& e) {
                // The message is compared exactly, including the system's text for the error.
                EXPECT_STREQ(e.what(), "Error while writing to standard output: Cannot allocate memory") << format;
            } catch (...) {
                ADD_FAILURE() << format << ": not the output error";
            }
            // The same thread prints two more deals to show its buffer still works after the
            // failure.
            try {
                printer(kVoids);
                printer(kExample);
            } catch (const std::exception& e) {
                ADD_FAILURE() << format << ": the deals after the failed one: " << e.what();
            } catch (...) {
                ADD_FAILURE() << format << ": the deals after the failed one fail";
            }
        }).join();
        // The kVoids reference is taken after the thread has ended, in its own capture, so out is
        // not touched.
        const std::string voids = [&] {
            CapturedOutput again;
            printer(kVoids);
            return again.text();
        }();
        // Expected: nothing of the failed kExample, then kVoids and kExample whole, in that order.
        EXPECT_EQ(out.text(), voids + whole) << format << ": nothing of the failed deal, the next ones whole";
    }
}

TEST(DealPrintQueue, FlushPrintsInOrderOfArrival) {
    std::vector<std::string> printed;
    DealPrintQueue queue;
    // Records North's cards only; they are enough to tell these deals apart.
    queue.setPrinter([&](const kestrin::Hands& d) { printed.push_back(kestrin::cardSetText(d[0], false)); });
    // A flush with nothing queued must not call the printer.
    queue.flush();
    EXPECT_TRUE(printed.empty());
    queue.push(deal("A...", "...", "...", "..."));
    queue.push(deal("K...", "...", "...", "..."));
    queue.flush();
    queue.push(deal("Q...", "...", "...", "..."));
    queue.flush();
    EXPECT_EQ(printed, (std::vector<std::string>{"A...", "K...", "Q..."}));
}

TEST(DealPrintQueue, DestructorPrintsWhatIsPending) {
    std::vector<std::string> printed;
    {
        DealPrintQueue queue;
        queue.setPrinter([&](const kestrin::Hands& d) { printed.push_back(kestrin::cardSetText(d[0], false)); });
        queue.push(deal("A...", "...", "...", "..."));
        queue.push(deal("K...", "...", "...", "..."));
    }
    EXPECT_EQ(printed, (std::vector<std::string>{"A...", "K..."}));
}

TEST(DealPrintQueue, AThreadFindingThePrinterBusyLeavesItsDeal) {
    std::vector<std::string> printed;
    DealPrintQueue queue;
    bool nested = false;
    queue.setPrinter([&](const kestrin::Hands& d) {
        printed.push_back(kestrin::cardSetText(d[0], false));
        if (nested) return;
        nested = true;
        // Another worker accepts a deal while this one is printing.
        std::thread other([&] {
            queue.push(deal("J...", "...", "...", "..."));
            queue.flush();
        });
        other.join();
    });
    queue.push(deal("A...", "...", "...", "..."));
    queue.flush();
    // The turn that printed A ends without printing J, which arrived during it.
    EXPECT_EQ(printed, (std::vector<std::string>{"A..."}));
    // J is still queued and the next flush prints it.
    queue.flush();
    EXPECT_EQ(printed, (std::vector<std::string>{"A...", "J..."}));
}

TEST(DealPrintQueue, EmptyPrinterThrows) {
    DealPrintQueue queue;
    queue.push(deal("A...", "...", "...", "..."));
    // No printer was set, so calling the empty std::function throws.
    EXPECT_THROW(queue.flush(), std::bad_function_call);
}

TEST(DealPrintQueue, ManyThreadsPrintEveryDealOnce) {
    constexpr int threads = 8;
    constexpr int perThread = 500;
    std::vector<std::uint64_t> printed;
    // Counts calls now inside the printer; any value other than 0 on entry means two calls
    // overlapped.
    std::atomic<int> printing{0};
    bool overlapped = false;
    DealPrintQueue queue;
    queue.setPrinter([&](const kestrin::Hands& d) {
        if (printing.fetch_add(1) != 0) overlapped = true;
        // The vector is not locked; this is sound only while calls never overlap, which the test
        // checks.
        printed.push_back(d[0]);
        printing.fetch_sub(1);
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                kestrin::Hands d{};
                // The thread number goes in the high 32 bits and the deal number in the low 32,
                // e.g. thread 3, deal 7 gives 0x300000007.
                d[0] = static_cast<std::uint64_t>(t) << 32 | static_cast<std::uint64_t>(i);
                queue.push(d);
                queue.flush();
            }
        });
    for (std::thread& w : workers) w.join();
    // Prints what the last flushes left, whether because the printer was busy or for any other
    // reason.
    queue.flush();
    EXPECT_FALSE(overlapped);
    // 8 threads times 500 deals: 4000 calls in all.
    ASSERT_EQ(printed.size(), static_cast<size_t>(threads * perThread));
    // A set of the values as large as the vector means no deal was printed twice.
    EXPECT_EQ(std::set<std::uint64_t>(printed.begin(), printed.end()).size(), printed.size());
    // Each thread's deals keep their order.
    std::vector<int> next(threads, 0);
    for (std::uint64_t v : printed) {
        const int t = static_cast<int>(v >> 32);
        // Each thread's low bits must run 0, 1, 2, ... in the printed order.
        EXPECT_EQ(static_cast<int>(v & 0xffffffff), next[t]++);
    }
}

// Deals told apart by North's cards alone: deal i holds the cards of the
// bit pattern i.
kestrin::Hands numbered(std::uint64_t i) {
    kestrin::Hands d{};
    d[0] = i;
    return d;
}

// Pause between two polls in pollUntil.
constexpr auto kPollPause = std::chrono::milliseconds(1);

// Whether thread tid of this process sleeps (waits for a lock, a condition
// or a call) rather than runs, as /proc shows it.
bool sleeps(pid_t tid) {
    const std::vector<std::string> fields =
        testing_support::statFields("/proc/self/task/" + std::to_string(tid) + "/stat");
    // An empty result is taken as not sleeping, so a missing or unreadable stat file never counts
    // as waiting.
    return !fields.empty() && fields[0] == "S";
}

// A printer that stops in its first call until released, as a write does
// when the reader has stopped reading; it records the number of each deal.
class StalledReader {
public:
    DealPrintQueue::Printer printer() {
        // Every call before release stalls, not only the first; the tests make only one such call.
        return [this](const kestrin::Hands& d) {
            std::unique_lock<std::mutex> lock(mutex);
            if (!released) {
                stalled = true;
                changed.notify_all();
                // Waits until release() sets released; it also signals waitUntilStalled through
                // stalled.
                changed.wait(lock, [this] { return released; });
            }
            // The deal is recorded before a possible throw, so the failed deal still appears in
            // printedDeals.
            printed.push_back(d[0]);
            if (failNext) {
                failNext = false;
                throw std::runtime_error("the stalled write failed");
            }
        };
    }
    bool waitUntilStalled() {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns false if the printer was not called before faultDeadline.
        return changed.wait_for(lock, testing_support::faultDeadline, [this] { return stalled; });
    }
    // The stalled call returns, or throws when failing.
    void release(bool failing = false) {
        std::lock_guard<std::mutex> lock(mutex);
        // Only the first call counts, so TearDown's release() does not undo a failing
        // release(true) made by the test.
        if (released) return;
        released = true;
        failNext = failing;
        changed.notify_all();
    }
    // Returns a copy taken under the lock, so callers never read the vector while the printer
    // writes it.
    std::vector<std::uint64_t> printedDeals() {
        std::lock_guard<std::mutex> lock(mutex);
        return printed;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool stalled = false;
    bool released = false;
    bool failNext = false;
    std::vector<std::uint64_t> printed;
};

std::vector<std::uint64_t> numbersUpTo(std::uint64_t last) {
    std::vector<std::uint64_t> numbers;
    // Inclusive: numbersUpTo(0) is {0}, and numbersUpTo(kLast) has kLast + 1 numbers.
    for (std::uint64_t i = 0; i <= last; ++i) numbers.push_back(i);
    return numbers;
}

// The printing thread's turn stalls in the printer with deal 0; a worker
// then adds deals 1 to kCapacity + 1, of which the last finds no room.
class FullQueue : public ::testing::Test {
protected:
    // The worker adds deals 1 to kCapacity + 1. The tests expect the first kCapacity of them to
    // fill the queue, so only the push of this one waits.
    static constexpr std::uint64_t kLast = DealPrintQueue::kCapacity + 1;

    void SetUp() override {
        queue.setPrinter(reader.printer());
        printing = std::thread([this] {
            // An exception from the printer is kept in printError, not let out of the thread,
            // where it would end the process.
            try {
                queue.push(numbered(0));
                queue.flush();
            } catch (const std::exception& e) {
                printError = e.what();
            }
        });
        // If this fails, the worker is never started; TearDown checks joinable for that case.
        ASSERT_TRUE(reader.waitUntilStalled()) << "the printer was never called";
        worker = std::thread([this] {
            // Set before any push, so whenever pushed is kLast - 1 the thread id is already known
            // to the poll.
            workerThread = gettid();
            for (std::uint64_t i = 1; i <= kLast; ++i) {
                queue.push(numbered(i));
                ++pushed;
            }
            // Completed only after every push has returned, so
            // TheEndOfTheRunLetsTheWaitingWorkerGo can wait for it as a future.
            workerEnded.set_value();
        });
    }
    void TearDown() override {
        // Stop comes first, so a worker blocked in push can return; then release ends the
        // printer's stall, since otherwise both joins could hang.
        queue.stop();
        reader.release();
        if (printing.joinable()) printing.join();
        if (worker.joinable()) worker.join();
    }

    // Waits until the worker waits with its last deal, or has added it.
    ::testing::AssertionResult waitForTheWorker() {
        // A worker that has added kLast - 1 deals and sleeps is taken to be blocked in the last
        // push.
        if (testing_support::pollUntil(
                [this] { return pushed == kLast || (pushed == kLast - 1 && sleeps(workerThread)); }, testing_support::faultDeadline,
                kPollPause))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the worker has added " << pushed << " of its " << kLast
                                             << " deals and neither waits with the last one nor has added it";
    }
    bool workerDoneWithin() {
        return testing_support::pollUntil([this] { return pushed == kLast; }, testing_support::faultDeadline, kPollPause);
    }

    StalledReader reader;
    DealPrintQueue queue;
    std::thread printing;
    std::thread worker;
    std::atomic<pid_t> workerThread{0};
    std::atomic<std::uint64_t> pushed{0};
    std::promise<void> workerEnded;
    std::string printError;
};

// Once released, the printer prints deal 0, the worker's blocked push finishes, and the last flush
// prints the rest, so every deal 0 to kLast comes out in order.
TEST_F(FullQueue, AWorkerWaitsForTheStalledPrinter) {
    ASSERT_TRUE(waitForTheWorker());
    ASSERT_EQ(pushed, kLast - 1) << "added a deal past the queue's capacity while the printer stalls";
    EXPECT_TRUE(reader.printedDeals().empty());
    reader.release();
    ASSERT_TRUE(workerDoneWithin()) << "the worker still waits after the printer went on";
    printing.join();
    queue.flush();
    EXPECT_EQ(reader.printedDeals(), numbersUpTo(kLast));
}

// stop alone must free the worker, and the reader stays stalled, so nothing is printed.
TEST_F(FullQueue, StopLetsAWaitingWorkerGo) {
    ASSERT_TRUE(waitForTheWorker());
    ASSERT_EQ(pushed, kLast - 1) << "added a deal past the queue's capacity while the printer stalls";
    queue.stop();
    EXPECT_TRUE(workerDoneWithin()) << "the worker still waits for a stalled printer after the stop";
    EXPECT_TRUE(reader.printedDeals().empty());
}

// The printer records deal 0 and then throws out of flush on the printing thread; the waiting
// worker must still finish.
TEST_F(FullQueue, APrinterThatFailsLetsTheWaitingWorkerGoOn) {
    ASSERT_TRUE(waitForTheWorker());
    ASSERT_EQ(pushed, kLast - 1) << "added a deal past the queue's capacity while the printer stalls";
    reader.release(true);
    EXPECT_TRUE(workerDoneWithin()) << "the worker still waits after the printer's turn failed";
    printing.join();
    EXPECT_EQ(printError, "the stalled write failed");
}

// Another worker's script fails while the printer stalls: the run is over,
// and no worker may keep waiting for a printer that may never come back.
TEST_F(FullQueue, AWorkerThatFailsLetsTheWaitingWorkerGo) {
    ASSERT_TRUE(waitForTheWorker());
    ASSERT_EQ(pushed, kLast - 1) << "added a deal past the queue's capacity while the printer stalls";
    const std::string path = dealer_testing::scratchPath("failing_filter.lua");
    // The filter raises a Lua error whenever it is called.
    std::ofstream(path) << "function filter() error('the filter failed', 0) end";
    ScriptSources scripts({path});
    FixedCardsDealer dealer;
    const kestrin::CardSet none[4] = {};
    // Fixes no cards in any hand.
    dealer.setFixedHands(none);
    std::atomic<int> remaining(10);
    Worker failing(scripts, dealer, remaining, queue, 1);
    // This worker shares the full queue, and its run ends with the script's error.
    EXPECT_THROW(failing(), std::runtime_error);
    // The test expects that failure alone, with no stop or release here, to free the blocked
    // worker.
    EXPECT_TRUE(workerDoneWithin()) << "the worker still waits for the stalled printer after another one failed";
    EXPECT_TRUE(reader.printedDeals().empty());
    std::remove(path.c_str());
}

// The run ends (a worker could not be built, say) while the printer stalls.
TEST_F(FullQueue, TheEndOfTheRunLetsTheWaitingWorkerGo) {
    ASSERT_TRUE(waitForTheWorker());
    ASSERT_EQ(pushed, kLast - 1) << "added a deal past the queue's capacity while the printer stalls";
    std::atomic<int> remaining(10);
    std::list<std::future<void>> futures;
    // This future is set only when the blocked worker has added every deal, so ending the run
    // needs the waiter to free that worker.
    futures.push_back(workerEnded.get_future());
    std::atomic<bool> ended{false};
    std::thread end([&] {
        { FutureWaiter waiter(futures, remaining, queue); }
        ended = true;
    });
    const bool endedInTime = testing_support::pollUntil([&] { return ended.load(); }, testing_support::faultDeadline, kPollPause);
    // Released only after the poll, so that success cannot come from the printer going on.
    reader.release();  // lets a waiter that still waits end
    end.join();
    EXPECT_TRUE(endedInTime) << "the end of the run waits for a worker that waits for the stalled printer";
    // The end of the run is expected to bring the count of remaining deals to 0.
    EXPECT_EQ(remaining, 0);
}

// Holds a thread inside a signal handler until it is let go (or testing_support::faultDeadline
// has passed): it holds no lock there, like a thread that was woken but
// that a busy machine has not run yet.
constexpr int kHoldSignal = SIGUSR1;
std::atomic<bool> threadHeld{false};
std::atomic<bool> heldThreadLetGo{false};

// Uses only lock-free atomics, clock_gettime and nanosleep, and polls every millisecond. Its time
// limit compares elapsed whole seconds with faultDeadline.count().
void holdTheThread(int) {
    threadHeld = true;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (timespec now = start; !heldThreadLetGo && now.tv_sec - start.tv_sec < testing_support::faultDeadline.count();
         clock_gettime(CLOCK_MONOTONIC, &now)) {
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

// Whether the thread came to be held.
bool hold(std::thread& thread) {
    // A lock-free atomic is free of locks, so reading one in the handler cannot block on a lock
    // the interrupted thread holds.
    static_assert(std::atomic<bool>::is_always_lock_free, "the handler uses atomic bools");
    // Left in place: a signal still on its way must not find the default
    // action, which ends the process.
    struct sigaction action {};
    action.sa_handler = holdTheThread;
    sigemptyset(&action.sa_mask);
    sigaction(kHoldSignal, &action, nullptr);
    // Both flags are reset before sending the signal, so a flag left from an earlier hold is never
    // taken as this one.
    threadHeld = false;
    heldThreadLetGo = false;
    // The signal goes to that thread alone, which then runs the handler.
    pthread_kill(thread.native_handle(), kHoldSignal);
    return testing_support::pollUntil([] { return threadHeld.load(); }, testing_support::faultDeadline, kPollPause);
}

void letGo() { heldThreadLetGo = true; }

// The printing thread's turn stalls in the printer with deal 0, and a
// script's text waits for that turn to end.
class WaitingText : public ::testing::Test {
protected:
    void SetUp() override {
        queue.setPrinter(reader.printer());
        // Deal 0 is pushed and flushed so the printer stalls while this thread holds the printing
        // turn.
        printing = std::thread([this] {
            queue.push(numbered(0));
            queue.flush();
        });
        ASSERT_TRUE(reader.waitUntilStalled()) << "the printer was never called";
        text = std::thread([this] {
            textThread = gettid();
            queue.writeText("text\n", 5);
        });
        // The text must be asleep waiting for the turn before a test starts.
        ASSERT_TRUE(testing_support::pollUntil([this] { return textThread != 0 && sleeps(textThread); },
                                               testing_support::faultDeadline, kPollPause))
            << "the text does not wait for the stalled printer";
    }
    void TearDown() override {
        // Let go first, so a thread held in the handler can return, finish its text and be joined.
        letGo();
        queue.stop();
        reader.release();
        if (printing.joinable()) printing.join();
        if (text.joinable()) text.join();
    }

    CapturedOutput out;  // outlives the threads that write to it
    StalledReader reader;
    DealPrintQueue queue;
    std::thread printing;
    std::thread text;
    std::atomic<pid_t> textThread{0};
};

TEST_F(WaitingText, NoFlushStartsATurnAheadOfIt) {
    // The printer goes on and its turn ends; the text's thread is told, but
    // has not taken the next turn when a worker adds a deal and flushes.
    ASSERT_TRUE(hold(text)) << "the text's thread was never held";
    reader.release();
    printing.join();
    queue.push(numbered(1));
    // The text is waiting, so this flush must leave deal 1 queued and not print it.
    queue.flush();
    EXPECT_EQ(reader.printedDeals(), numbersUpTo(0)) << "a flush printed deal 1 ahead of the waiting text";
    // Nothing is written either while the text's thread is held.
    EXPECT_EQ(out.text(), "");
    letGo();
    text.join();
    EXPECT_EQ(out.text(), "text\n");
    // With the text out, this flush prints deal 1.
    queue.flush();
    EXPECT_EQ(reader.printedDeals(), numbersUpTo(1));
}

TEST(DealPrintQueue, AWorkerFindingTheQueueFullAndNoPrinterPrintsIt) {
    std::vector<std::uint64_t> printed;
    DealPrintQueue queue;
    queue.setPrinter([&](const kestrin::Hands& d) { printed.push_back(d[0]); });
    // No turn is in progress, so pushes up to the capacity only queue their deals.
    for (std::uint64_t i = 0; i < DealPrintQueue::kCapacity; ++i) queue.push(numbered(i));
    EXPECT_TRUE(printed.empty());
    // This push finds the queue full and no printer at work. It prints the queued deals 0 to
    // kCapacity - 1 itself and leaves its own deal queued.
    queue.push(numbered(DealPrintQueue::kCapacity));
    EXPECT_EQ(printed, numbersUpTo(DealPrintQueue::kCapacity - 1));
    queue.flush();
    EXPECT_EQ(printed, numbersUpTo(DealPrintQueue::kCapacity));
}

TEST(DealPrintQueue, TextIsWrittenWhileThePrinterFallsBehind) {
    // Every deal takes the printer a while, and two workers add deals
    // faster: the queue is full again after each batch.
    constexpr auto kSlowPrint = std::chrono::microseconds(10);
    CapturedOutput out;
    DealPrintQueue queue;
    queue.setPrinter([&](const kestrin::Hands&) { std::this_thread::sleep_for(kSlowPrint); });
    std::atomic<bool> written{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w)
        workers.emplace_back([&] {
            // Each worker keeps adding deals until the text is out, so the queue keeps refilling.
            for (std::uint64_t i = 0; !written; ++i) {
                queue.push(numbered(i));
                queue.flush();
            }
        });
    std::thread text([&] {
        queue.writeText("text\n", 5);
        written = true;
    });
    EXPECT_TRUE(testing_support::pollUntil([&] { return written.load(); }, testing_support::faultDeadline, kPollPause))
        << "the text still waits for a printer that keeps its turn";
    // Set even when the poll failed, so the workers' loops end.
    written = true;
    // Frees any worker blocked in a push, so the joins below return.
    queue.stop();
    for (std::thread& w : workers) w.join();
    text.join();
    EXPECT_EQ(out.text(), "text\n");
}

TEST(DealPrintQueue, ScriptTextGoesOutWhole) {
    CapturedOutput out;
    DealPrintQueue queue;
    queue.writeText("hello\n", 6);
    // The length is given, so the embedded NUL byte is written as well: 6 + 4 = 10 bytes in all.
    queue.writeText("a\0b\n", 4);
    EXPECT_EQ(out.text(), std::string("hello\na\0b\n", 10));
}

}  // namespace
