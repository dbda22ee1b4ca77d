// Constraints that never return are stopped by the state's CPU-time limit.
#include "scripting/script_time_limit.h"

#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "constraint_states.h"
#include "kestrin/cpu_clock.h"
#include "poll_until.h"
#include "scripting/filter.h"
#include "scripting/lua_api.h"
#include "test_scale.h"

namespace {

using testing_support::LimitedState;
using testing_support::someDeal;
using testing_support::timeSlack;

// Short, so the tests are quick; the check interval adds a little to it.
constexpr double testLimit = 0.05;
// How far past its limit a stopped run may end, generous for sanitized builds.
constexpr long double allowedOverrun = 2.0L;

// CPU time after which a run that should have stopped counts as hung.
constexpr double hangSeconds = 10;

// Loads and calls the body once, in a child process in case it never ends:
// "" when the time limit stopped it in time, else what happened instead.
std::string notStopped(const std::string& body) {
    return testing_support::failureInChild(hangSeconds, [&body] {
        LimitedState state(testLimit);
        const long double start = kestrin::threadCpuSeconds();
        try {
            loadFilterScript(state.L, body);
            callFilterOnHands(state.L, someDeal);
            throw std::runtime_error("returned");
        } catch (const ScriptTimeout& e) {
            if (std::string(e.what()).find("0.05 seconds") == std::string::npos)
                throw std::runtime_error(std::string("stopped with: ") + e.what());
        }
        const long double took = kestrin::threadCpuSeconds() - start;
        if (took >= testLimit + allowedOverrun) throw std::runtime_error("stopped after " + std::to_string(took) + " s");
        if (lua_gettop(state.L) != 0) throw std::runtime_error("values left on the stack");
    });
}

TEST(ScriptTimeLimit, EndlessConstraintsAreStoppedWithinTheLimit) {
    const char* bodies[] = {
        "while true do end",
        "local n = 0 repeat n = n + 1 until n < 0",
        // Catching the limit's error does not keep the loop alive.
        "while true do pcall(function() while true do end end) end",
        "while true do pcall(error, 'x') end",
        "local function f() return f() end return f()",
        // Code after the function's end runs when the script is loaded,
        // a loop of slow library calls too.
        "end while true do end local function rest()",
        "end local s = string.rep('x', 1e7) for i = 1, 1e9 do s:find('y', 1, true) end local function rest()",
        // Joins of 32 MB, with no call and few instructions between them:
        // only the timer's tick stops the chunk's loop in time.
        "return true end local s = ('x'):rep(2^24) for i = 1, 1e9 do local u = s .. s end local function _()",
        // The limit's hook stays whatever the script does with the debug library.
        "pcall(debug.sethook) while true do end",
        "pcall(debug.sethook, function() end, '', 1000) while true do end",
        // Lua calls xpcall's message handler with hooks off for the limit's own error.
        "xpcall(function() while true do end end, function() while true do end end)",
        "while true do xpcall(function() while true do end end, function(m) return m end) end",
        // Loops of library calls that each run long and allocate little run
        // few instructions: the thread's timer makes the hook look in time.
        "local s = string.rep('x', 1e7) for i = 1, 1e9 do s:find('y', 1, true) end",
        "local t = {} for i = 1, 2e5 do t[i] = -i end for i = 1, 1e9 do table.sort(t) end",
        "kept = {} for i = 1, 2e5 do kept[i] = {} end for i = 1, 1e9 do collectgarbage() end",
        "for i = 1, 1e9 do local s = ('x'):rep(1e7):upper() end",
    };
    for (const char* body : bodies) EXPECT_EQ(notStopped(body), "") << body;
}

// Each coroutine has its own hook count: the limit follows the Lua thread
// that runs, in whichever order the threads meet it.
TEST(ScriptTimeLimit, CoroutinesAreStoppedWithinTheLimit) {
    const char* bodies[] = {
        "coroutine.wrap(function() while true do end end)()",
        "local co = coroutine.create(function() while true do end end) "
        "pcall(debug.sethook, co) coroutine.resume(co)",
        // Past the limit in a coroutine first, then looping in the main thread.
        "pcall(coroutine.wrap(function() while true do end end)) "
        "while true do pcall(function() while true do end end) end",
        "coroutine.resume(coroutine.create(function() while true do end end)) "
        "while true do pcall(function() while true do pcall(function() while true do end end) end end) end",
        // Past the limit in the main thread, then looping in coroutines.
        "pcall(function() while true do end end) "
        "while true do pcall(coroutine.wrap(function() while true do pcall(error) end end)) end",
        // Library calls of many megabytes inside a coroutine, resumed or wrapped.
        "coroutine.wrap(function() for i = 1, 1e9 do local s = string.rep('x', 1e7) end end)()",
        "coroutine.resume(coroutine.create(function() local s = ('x'):rep(1e7) "
        "for i = 1, 1e9 do s:find('y', 1, true) end end))",
        "coroutine.wrap(function() while true do pcall(function() "
        "for i = 1, 1e9 do local s = string.rep('x', 1e7) end end) end end)()",
        // Yielding back and forth.
        "local co = coroutine.wrap(function() while true do coroutine.yield() end end) while true do co() end",
        "local co = coroutine.wrap(function() local s = ('x'):rep(1e7) while true do s:find('y', 1, true) "
        "coroutine.yield() end end) while true do pcall(co) end",
    };
    for (const char* body : bodies) EXPECT_EQ(notStopped(body), "") << body;
}

// Setting a hook would drop or replace the limit's: the call fails with an
// error that says why, before any endless loop after it starts.
TEST(ScriptTimeLimit, ConstraintsCannotSetHooks) {
    const char* bodies[] = {
        "debug.sethook() while true do end",
        "debug.sethook(function() end, '', 1000) while true do end",
        "debug.sethook(coroutine.create(function() end), function() end, 'l') while true do end",
    };
    for (const char* body : bodies) {
        LimitedState state(testLimit);
        loadFilterScript(state.L, body);
        try {
            callFilterOnHands(state.L, someDeal);
            ADD_FAILURE() << "no error: " << body;
        } catch (const ScriptTimeout&) {
            ADD_FAILURE() << "reached the loop: " << body;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("debug.sethook is not available"), std::string::npos)
                << body << ": " << e.what();
        }
    }
}

// Holds this thread's real-time signals while it lives, the limit's timer's
// among them: its ticks come late or not at all, as on a machine so busy
// that the kernel misses them.
class TimerTicksHeld {
public:
    TimerTicksHeld() {
        sigset_t realTime;
        sigemptyset(&realTime);
        for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&realTime, sig);
        pthread_sigmask(SIG_BLOCK, &realTime, &before);
    }
    ~TimerTicksHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    TimerTicksHeld(const TimerTicksHeld&) = delete;
    TimerTicksHeld& operator=(const TimerTicksHeld&) = delete;

private:
    sigset_t before;
};

// A run stops once it has taken its limit, and soon after, whether or not
// the timer ticks: at the first call of a function, the first thousand Lua
// instructions or the caller's first check after the limit. The run's time
// counts from its start, whether it runs Lua, one library call after
// another, or many short calls.
TEST(ScriptTimeLimit, ARunStopsNeitherBeforeItsLimitNorLongAfter) {
    constexpr double limit = 0.25;
    // The run's start may be read a clock tick early; its readings are in
    // whole milliseconds.
    constexpr long double early = 0.01L;
    // Many times the longest of the cases' library calls (a search through
    // ten megabytes, a millisecond), even on a busy machine; a few hundred
    // of them come to more.
    const long double late = timeSlack(0.05);
    const struct {
        const char* body;
        int calls;  // how many calls the run may take at most
    } cases[] = {
        {"while true do end", 1},
        // The text is made in two short calls: one string.rep of ten million
        // characters takes longer than the limit when sanitized.
        {"local s = ('x'):rep(1e4):rep(1e3) for i = 1, 1e9 do s:find('y', 1, true) end", 1},
        {"for i = 1, 20000 do end return true", 1000000},
    };
    for (const auto& c : cases) {
        LimitedState state(limit);
        const TimerTicksHeld held;
        loadFilterScript(state.L, c.body);
        restartTimeLimit(state.L);
        const long double start = kestrin::threadCpuSeconds();
        int calls = 0;
        try {
            while (calls < c.calls) {
                ++calls;
                callFilterOnHands(state.L, someDeal);
            }
            ADD_FAILURE() << "not stopped: " << c.body;
        } catch (const ScriptTimeout&) {
        }
        const long double took = kestrin::threadCpuSeconds() - start;
        EXPECT_GE(took, limit - early) << c.body;
        EXPECT_LT(took, limit + late) << c.body;
    }
}

// Threads of the process's own that spin until it ends, as the other
// dealers of a calculation do.
class BusyThreads {
public:
    explicit BusyThreads(int count) {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this] {
                unsigned long long x = 1;
                while (!stop.load(std::memory_order_relaxed)) x = x * 6364136223846793005ULL + 1;
                sink = x;
            });
    }
    ~BusyThreads() {
        stop = true;
        for (std::thread& thread : threads) thread.join();
    }
    BusyThreads(const BusyThreads&) = delete;
    BusyThreads& operator=(const BusyThreads&) = delete;

private:
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    volatile unsigned long long sink = 0;
};

// The thread CPU time of one call of body.
long double threadSecondsOf(const std::string& body) {
    LimitedState state(testing_support::generousLimitSeconds);
    loadFilterScript(state.L, body);
    const long double start = kestrin::threadCpuSeconds();
    callFilterOnHands(state.L, someDeal);
    return kestrin::threadCpuSeconds() - start;
}

// A run counts its own thread's CPU time, its coroutines' included, and
// none of the time that the process's other busy threads spend meanwhile:
// they neither stop it early nor let it run on.
TEST(ScriptTimeLimit, ARunCountsItsOwnThreadsTimeAlone) {
    constexpr double limit = 0.3;
    // Work that needs a third of the limit of its thread's time: four
    // threads beside it spend more than the limit meanwhile, and sharing
    // the processor's caches with them may slow it down by half.
    constexpr long double needed = limit / 3;
    constexpr int busyCount = 4;
    constexpr long double early = 0.01L;
    const long double late = timeSlack(0.25);
    constexpr double calibrationLoops = 2e6;
    const long double loops =
        calibrationLoops * needed / threadSecondsOf("for i = 1, 2e6 do end return true");
    const std::string count = std::to_string(static_cast<long long>(loops));
    const std::string work[] = {
        "for i = 1, " + count + " do end return true",
        "coroutine.wrap(function() for i = 1, " + count + " do end end)() return true",
    };
    const char* endless[] = {
        "while true do end",
        "local co = coroutine.wrap(function() while true do coroutine.yield() end end) while true do co() end",
    };
    BusyThreads busy(busyCount);
    for (const std::string& body : work) {
        LimitedState state(limit);
        loadFilterScript(state.L, body);
        restartTimeLimit(state.L);
        EXPECT_NO_THROW(callFilterOnHands(state.L, someDeal)) << body;
    }
    for (const char* body : endless) {
        LimitedState state(limit);
        const long double took = testing_support::cpuSecondsUntilStopped(state, body);
        EXPECT_GE(took, limit - early) << body;
        EXPECT_LT(took, limit + late) << body;
    }
}

// Waits, spending next to none of this thread's CPU time, until both the
// wall clock and the process's CPU clock have moved on by `seconds`: false
// when the process's other threads did not spend that much by the deadline.
bool waitWhileOthersSpend(long double seconds) {
    constexpr std::chrono::milliseconds poll{1};
    const auto wallStart = std::chrono::steady_clock::now();
    const long double cpuStart = kestrin::processCpuSeconds();
    return testing_support::pollUntil(
        [&] {
            return std::chrono::steady_clock::now() - wallStart >= std::chrono::duration<long double>(seconds) &&
                   kestrin::processCpuSeconds() - cpuStart >= seconds;
        },
        testing_support::faultDeadline, poll);
}

// A run that waits past its limit on the wall clock, spending no CPU time
// of its own, while the process's other threads spend more than the limit,
// is not charged with their time: neither when its caller waits between
// the run's start and its call (a dealer that the busy machine gives no
// processor), nor when the constraint waits for a program it runs.
TEST(ScriptTimeLimit, ARunThatWaitsIsNotChargedWithTheOtherThreadsTime) {
    constexpr double limit = 0.3;
    // The wall clock and the others' CPU time both pass twice the limit
    // during the wait; the constraint's own time stays far below it.
    constexpr double waited = 2 * limit;
    constexpr int busyCount = 4;
    // The constraint waits in sleeps of a program it runs, enough of them
    // for the wall clock to pass `waited`, until Lua's os.clock (the
    // process's CPU clock) has too; after the deadline of every wait it
    // gives up and answers false.
    constexpr double sleepSeconds = 0.05;
    constexpr int fewestSleeps = static_cast<int>(waited / sleepSeconds) + 1;
    constexpr int mostSleeps = static_cast<int>(testing_support::faultDeadline.count() / sleepSeconds);
    const std::string waitInside = "local c0 = os.clock() local sleeps = 0 repeat os.execute('sleep " +
                                   std::to_string(sleepSeconds) + "') sleeps = sleeps + 1 until (sleeps >= " +
                                   std::to_string(fewestSleeps) + " and os.clock() - c0 >= " + std::to_string(waited) +
                                   ") or sleeps >= " + std::to_string(mostSleeps) +
                                   " if sleeps >= " + std::to_string(mostSleeps) + " then return false end ";
    // Then a hundred looks of the count hook, and the caller's after the call.
    const std::string work = "local x = 0 for i = 1, 1e5 do x = x + i end return true";
    const struct {
        const char* where;
        std::string body;
        bool callerWaits;
    } cases[] = {
        {"the caller waits", work, true},
        {"the constraint waits", waitInside + work, false},
    };
    BusyThreads busy(busyCount);
    for (const auto& c : cases) {
        LimitedState state(limit);
        loadFilterScript(state.L, c.body);
        restartTimeLimit(state.L);
        const long double start = kestrin::threadCpuSeconds();
        if (c.callerWaits) {
            ASSERT_TRUE(waitWhileOthersSpend(waited)) << c.where << ": the busy threads did not spend the time";
        }
        try {
            EXPECT_EQ(callFilterOnHands(state.L, someDeal), 1.0)
                << c.where << ": the busy threads did not spend the time";
        } catch (const ScriptTimeout&) {
            ADD_FAILURE() << c.where << ": stopped after " << kestrin::threadCpuSeconds() - start
                          << " s of its thread's CPU time";
        }
    }
}

// The limit counts the time spent in the kernel for the constraint as well
// as its own: a constraint that mostly waits for the kernel stops when both
// together pass the limit. Here the kernel sums up the process's memory by
// walking all its mappings, and hands back a few lines. (How the kernel
// splits the time into user and system time is sampled at its clock ticks,
// which a thread on a busy processor may miss: only the total is asserted.)
TEST(ScriptTimeLimit, SystemTimeCountsToo) {
    constexpr double limit = 0.2;
    const long double late = timeSlack(0.25);
    LimitedState state(limit);
    const long double took = testing_support::cpuSecondsUntilStopped(
        state, "for i = 1, 1e9 do local f = assert(io.open('/proc/self/smaps_rollup')) f:read('*a') f:close() end");
    // Were the user time alone counted, the run would go on far past the limit.
    EXPECT_GT(took, limit * 0.9);
    EXPECT_LT(took, limit + late);
}

// Calls that are each one long library call run few instructions, so the
// count hook hardly ever looks: the thread's timer makes it look inside the
// call that passes the limit, and the hook's look at the next function call
// or the caller's after the call stops the run in any case.
TEST(ScriptTimeLimit, SlowCallsOfFewInstructionsAreStoppedInsideTheirCall) {
    const char* bodies[] = {
        "local s = string.rep('x', 1e7) return #s > 0",
        "return #table.concat({string.rep('ab', 2e6), string.rep('cd', 2e6)}, ',') > 0",
    };
    // Enough calls to run for seconds; the count hook alone would let them all run.
    constexpr int maxCalls = 400;
    for (const char* body : bodies) {
        LimitedState state(testLimit);
        loadFilterScript(state.L, body);
        int calls = 0;
        const long double start = kestrin::threadCpuSeconds();
        try {
            while (calls < maxCalls) {
                ASSERT_EQ(callFilterOnHands(state.L, someDeal), 1.0) << body;
                ++calls;
            }
            ADD_FAILURE() << "not stopped after " << calls << " calls: " << body;
        } catch (const ScriptTimeout& e) {
            EXPECT_EQ(e.seconds(), testLimit);
        }
        EXPECT_LT(kestrin::threadCpuSeconds() - start, testLimit + allowedOverrun) << body;
        EXPECT_EQ(lua_gettop(state.L), 0) << body;
    }
}

// Busy work of the caller's own, in the thread's CPU time.
void spinFor(long double seconds) {
    const long double start = kestrin::threadCpuSeconds();
    while (kestrin::threadCpuSeconds() - start < seconds) {
    }
}

// The caller's time between the calls of a run counts too, as a dealer's
// dealing between its tries does. Calls of a few instructions give the
// count hook nothing to look at: the caller looks after each call, and the
// run stops after the first call that ends past the limit, whether or not
// the timer ticks.
TEST(ScriptTimeLimit, TheTimeBetweenCallsCountsAndIsCheckedAfterTheNextCall) {
    // Stretches between calls of a microsecond, a few of them within the limit.
    constexpr long double between = testLimit / 5;
    // Ten seconds of the caller's time at most, far past the limit.
    constexpr int maxCalls = 1000;
    constexpr long double early = 0.01L;
    // Past the stretch that passes the limit and the call after it.
    const long double late = between + timeSlack(0.05);
    LimitedState state(testLimit);
    loadFilterScript(state.L, "return true");
    const TimerTicksHeld held;
    restartTimeLimit(state.L);
    const long double start = kestrin::threadCpuSeconds();
    int calls = 0;
    try {
        while (calls < maxCalls) {
            spinFor(between);
            ASSERT_EQ(callFilterOnHands(state.L, someDeal), 1.0);
            ++calls;
        }
        ADD_FAILURE() << "not stopped after " << calls << " calls";
    } catch (const ScriptTimeout&) {
    }
    const long double took = kestrin::threadCpuSeconds() - start;
    EXPECT_GE(took, testLimit - early);
    EXPECT_LT(took, testLimit + late);
}

// A library call that spins for the seconds in upvalue 1 of this thread's
// CPU time: the call in progress when a run passes its limit.
int spinPastTheLimit(lua_State* L) {
    spinFor(lua_tonumber(L, lua_upvalueindex(1)));
    return 0;
}

// Once a run is past its limit, its next call of a function stops it
// before the function runs, whether the timer ticks or not: a loop of calls
// of few instructions each runs none of them, where the count hook alone
// would let a thousand instructions' worth run. The script counts the
// calls that ran in `ran`.
TEST(ScriptTimeLimit, NoCallRunsOnceTheRunIsPastItsLimit) {
    // The spin starts after the run does: a millisecond more puts the run
    // past its limit for sure.
    constexpr double spun = testLimit + 0.001;
    const char* bodies[] = {
        "ran = 0 passTheLimit() for i = 1, 1e9 do string.byte('x') ran = ran + 1 end",
        "ran = 0 local s = 'x' passTheLimit() while true do s:len() ran = ran + 1 end",
        "ran = 0 local function f() ran = ran + 1 end passTheLimit() while true do f() end",
        "ran = 0 local co = coroutine.wrap(function() while true do ran = ran + 1 coroutine.yield() end end) "
        "passTheLimit() while true do co() end",
    };
    for (const char* body : bodies) {
        LimitedState state(testLimit);
        loadFilterScript(state.L, body);
        lua_pushnumber(state.L, spun);
        lua_pushcclosure(state.L, spinPastTheLimit, 1);
        lua_setglobal(state.L, "passTheLimit");
        const TimerTicksHeld held;
        restartTimeLimit(state.L);
        EXPECT_THROW(callFilterOnHands(state.L, someDeal), ScriptTimeout) << body;
        lua_getglobal(state.L, "ran");
        EXPECT_EQ(lua_tointegerx(state.L, -1, nullptr), 0) << "calls that ran past the limit: " << body;
        lua_settop(state.L, 0);
    }
}

// The run's clock starts with the run: the first call counts too, even when
// it is a single library call that runs past the limit.
TEST(ScriptTimeLimit, TheFirstCallOfARunCounts) {
    LimitedState state(testLimit);
    // About a fifth of a second: a pattern that backtracks over 600 characters.
    loadFilterScript(state.L, "return (('a'):rep(600)):find('.-.-b') == nil");
    restartTimeLimit(state.L);
    EXPECT_THROW(callFilterOnHands(state.L, someDeal), ScriptTimeout);
}

// Each refusal of the memory budget costs Lua a full collection, which takes
// long once the heap is large: a script that catches the memory error in a
// loop still stops within its time limit.
TEST(ScriptTimeLimit, CaughtMemoryErrorsDoNotOutlastTheLimit) {
    LimitedState state(testLimit, std::size_t{64} << 20);
    loadFilterScript(state.L,
                     "local t = {} for i = 1, 1e9 do pcall(string.rep, 'x', 1e9) t[i] = {} end return true");
    const long double start = kestrin::threadCpuSeconds();
    EXPECT_THROW(callFilterOnHands(state.L, someDeal), ScriptTimeout);
    EXPECT_LT(kestrin::threadCpuSeconds() - start, testLimit + allowedOverrun);
}

// Within one call, a loop of library calls that each fill megabytes runs
// few instructions for a long time.
TEST(ScriptTimeLimit, LoopsOfLargeAllocationsAreStoppedWithinTheLimit) {
    const char* bodies[] = {
        "for i = 1, 1e9 do local s = string.rep('x', 1e7) end return true",
        "local s = string.rep('x', 1e7) for i = 1, 1e9 do local t = s .. i end return true",
    };
    for (const char* body : bodies) {
        LimitedState state(testLimit);
        EXPECT_LT(testing_support::cpuSecondsUntilStopped(state, body), testLimit + allowedOverrun) << body;
    }
}

// The dialog's test is one run of many calls: together they may not exceed
// the limit. A dealer restarts the run for every deal.
TEST(ScriptTimeLimit, ARunCoversEveryCallUntilRestarted) {
    const std::string slow = "for i = 1, 20000 do end return true";
    {
        LimitedState state(testLimit);
        loadFilterScript(state.L, slow);
        int calls = 0;
        const long double start = kestrin::threadCpuSeconds();
        EXPECT_THROW(
            while (calls < 1000000) {
                callFilterOnHands(state.L, someDeal);
                ++calls;
            },
            ScriptTimeout);
        EXPECT_GT(calls, 0);
        EXPECT_LT(kestrin::threadCpuSeconds() - start, testLimit + allowedOverrun);
    }
    {
        LimitedState state(0.5);
        loadFilterScript(state.L, slow);
        for (int call = 0; call < 300; ++call) {
            restartTimeLimit(state.L);
            ASSERT_EQ(callFilterOnHands(state.L, someDeal), 1.0) << "call " << call;
        }
    }
}

// After a stopped run the state works again once the run is restarted; an
// ordinary Lua error is not taken for the limit.
TEST(ScriptTimeLimit, StateStaysUsableAfterAStoppedRun) {
    const char* bodies[] = {
        "if looped then error('plain') end looped = true while true do end",
        // Coroutines of the stopped run, and new ones, run again.
        "co = co or coroutine.create(function() while true do coroutine.yield() end end) "
        "if looped then coroutine.resume(co) coroutine.wrap(function() end)() error('plain') end "
        "looped = true while true do coroutine.resume(co) end",
    };
    for (const char* body : bodies) {
        LimitedState state(testLimit);
        loadFilterScript(state.L, body);
        EXPECT_THROW(callFilterOnHands(state.L, someDeal), ScriptTimeout) << body;
        restartTimeLimit(state.L);
        try {
            callFilterOnHands(state.L, someDeal);
            ADD_FAILURE() << "no error: " << body;
        } catch (const ScriptTimeout&) {
            ADD_FAILURE() << "a plain error reported as the time limit: " << body;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("plain"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
