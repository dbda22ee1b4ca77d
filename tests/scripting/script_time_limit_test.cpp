// Constraints that never return are stopped by the state's CPU-time limit.
#include "scripting/script_time_limit.h"

#include <gtest/gtest.h>

#include <string>

#include "kestrin/cpu_clock.h"
#include "scripting/filter.h"
#include "scripting/lua_api.h"
#include "scripting/lua_memory.h"

namespace {

const kestrin::Hands someDeal{{0x1c0003800070000fULL, 0x0200000000000000ULL, 0x0000180010001000ULL,
                               0x0100040000000000ULL}};

// Short, so the tests are quick; the check interval adds a little to it.
constexpr double testLimit = 0.05;
// How far past its limit a stopped run may end, generous for sanitized builds.
constexpr long double allowedOverrun = 2.0L;

struct LimitedState {
    lua_State* L = luaL_newstate();
    explicit LimitedState(double seconds) { setTimeLimit(L, seconds); }
    ~LimitedState() { lua_close(L); }
};

// Loads and calls the body once; true when the time limit stopped it, and
// how much CPU time that took.
bool stopped(const std::string& body, long double& took) {
    LimitedState state(testLimit);
    const long double start = kestrin::processUserSeconds();
    bool timedOut = false;
    try {
        loadFilterScript(state.L, body);
        callFilterOnHands(state.L, someDeal);
    } catch (const ScriptTimeout& e) {
        EXPECT_NE(std::string(e.what()).find("0.05 seconds"), std::string::npos) << e.what();
        timedOut = true;
    }
    took = kestrin::processUserSeconds() - start;
    EXPECT_EQ(lua_gettop(state.L), 0);
    return timedOut;
}

TEST(ScriptTimeLimit, EndlessConstraintsAreStoppedWithinTheLimit) {
    const char* bodies[] = {
        "while true do end",
        "local n = 0 repeat n = n + 1 until n < 0",
        // Catching the limit's error does not keep the loop alive.
        "while true do pcall(function() while true do end end) end",
        "while true do pcall(error, 'x') end",
        "coroutine.wrap(function() while true do end end)()",
        "local function f() return f() end return f()",
        // Code after the function's end runs when the script is loaded.
        "end while true do end local function rest()",
        // The limit's hook stays whatever the script does with the debug library.
        "pcall(debug.sethook) while true do end",
        "pcall(debug.sethook, function() end, '', 1000) while true do end",
        "local co = coroutine.create(function() while true do end end) "
        "pcall(debug.sethook, co) coroutine.resume(co)",
    };
    for (const char* body : bodies) {
        long double took = 0;
        EXPECT_TRUE(stopped(body, took)) << body;
        EXPECT_LT(took, testLimit + allowedOverrun) << body;
    }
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

// Calls that are each one long library call run few instructions, so the
// hook hardly ever fires: the clock is also read between calls.
TEST(ScriptTimeLimit, SlowCallsOfFewInstructionsAreStoppedBetweenCalls) {
    const char* bodies[] = {
        "local s = string.rep('x', 1e7) return #s > 0",
        "return #table.concat({string.rep('ab', 2e6), string.rep('cd', 2e6)}, ',') > 0",
    };
    // Enough calls to run for seconds; the hook alone would let them all run.
    constexpr int maxCalls = 400;
    for (const char* body : bodies) {
        LimitedState state(testLimit);
        loadFilterScript(state.L, body);
        int calls = 0;
        const long double start = kestrin::processCpuSeconds();
        try {
            while (calls < maxCalls) {
                ASSERT_EQ(callFilterOnHands(state.L, someDeal), 1.0) << body;
                ++calls;
            }
            ADD_FAILURE() << "not stopped after " << calls << " calls: " << body;
        } catch (const ScriptTimeout& e) {
            EXPECT_EQ(e.seconds(), testLimit);
        }
        EXPECT_LT(kestrin::processCpuSeconds() - start, testLimit + allowedOverrun) << body;
        EXPECT_EQ(lua_gettop(state.L), 0) << body;
    }
}

// Each refusal of the memory budget costs Lua a full collection, which takes
// long once the heap is large: a script that catches the memory error in a
// loop still stops within its time limit.
TEST(ScriptTimeLimit, CaughtMemoryErrorsDoNotOutlastTheLimit) {
    lua_State* L = newLimitedLuaState(std::size_t{64} << 20);
    setTimeLimit(L, testLimit);
    loadFilterScript(L, "local t = {} for i = 1, 1e9 do pcall(string.rep, 'x', 1e9) t[i] = {} end return true");
    const long double start = kestrin::processCpuSeconds();
    EXPECT_THROW(callFilterOnHands(L, someDeal), ScriptTimeout);
    EXPECT_LT(kestrin::processCpuSeconds() - start, testLimit + allowedOverrun);
    closeLuaState(L);
}

// Within one call, a loop of library calls that each fill megabytes runs
// few instructions for a long time: such an allocation makes the limit look
// at the clock at once.
TEST(ScriptTimeLimit, LoopsOfLargeAllocationsAreStoppedWithinTheLimit) {
    const char* bodies[] = {
        "for i = 1, 1e9 do local s = string.rep('x', 1e7) end return true",
        "local s = string.rep('x', 1e7) for i = 1, 1e9 do local t = s .. i end return true",
    };
    for (const char* body : bodies) {
        lua_State* L = newLimitedLuaState(constraintMemoryBytes);
        setTimeLimit(L, testLimit);
        loadFilterScript(L, body);
        const long double start = kestrin::processCpuSeconds();
        EXPECT_THROW(callFilterOnHands(L, someDeal), ScriptTimeout) << body;
        EXPECT_LT(kestrin::processCpuSeconds() - start, testLimit + allowedOverrun) << body;
        closeLuaState(L);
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
        const long double start = kestrin::processUserSeconds();
        EXPECT_THROW(
            while (calls < 1000000) {
                callFilterOnHands(state.L, someDeal);
                ++calls;
            },
            ScriptTimeout);
        EXPECT_GT(calls, 0);
        EXPECT_LT(kestrin::processUserSeconds() - start, testLimit + allowedOverrun);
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
    LimitedState state(testLimit);
    loadFilterScript(state.L, "if looped then error('plain') end looped = true while true do end");
    EXPECT_THROW(callFilterOnHands(state.L, someDeal), ScriptTimeout);
    restartTimeLimit(state.L);
    try {
        callFilterOnHands(state.L, someDeal);
        ADD_FAILURE() << "no error";
    } catch (const ScriptTimeout&) {
        ADD_FAILURE() << "a plain error reported as the time limit";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("plain"), std::string::npos) << e.what();
    }
}

}  // namespace
