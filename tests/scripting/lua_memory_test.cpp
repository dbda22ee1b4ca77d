// A constraint's Lua state holds no more memory than its budget: a script
// that asks for more fails with Lua's memory error at once, and the state
// stays usable.
#include "scripting/lua_memory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "constraint_states.h"
#include "scripting/filter.h"
#include "test_scale.h"

namespace {

using testing_support::generousLimitSeconds;
using testing_support::LimitedState;
using testing_support::someDeal;

// Small, so that filling it is quick; the libraries need far less.
constexpr std::size_t testBudget = std::size_t{8} << 20;

TEST(LimitedLuaState, RefusesPastItsBudgetAndStaysUsable) {
    const char* bodies[] = {
        "local s = string.rep('x', 1e9) return #s > 0",
        "local t = {} for i = 1, 1e9 do t[i] = i end return true",
        "kept = kept or {} for i = 1, 1e9 do kept[#kept + 1] = tostring(i) end return true",
    };
    for (const char* body : bodies) {
        LimitedState state(generousLimitSeconds, testBudget);
        loadFilterScript(state.L, body);
        try {
            callFilterOnHands(state.L, someDeal);
            ADD_FAILURE() << "no error: " << body;
        } catch (const ScriptOutOfMemory& e) {
            EXPECT_STREQ(e.what(), "not enough memory") << body;
        }
        EXPECT_LE(state.heldBytes(), testBudget) << body;
        EXPECT_EQ(lua_gettop(state.L), 0) << body;
        compileFilter(state.L, "kept = nil return true");
        EXPECT_EQ(callFilterOnHands(state.L, someDeal), 1.0) << body;
    }
}

// Errors that merely mention memory are the script's own.
TEST(LimitedLuaState, OtherErrorsAreNotTakenForTheBudget) {
    LimitedState state(generousLimitSeconds, testBudget);
    loadFilterScript(state.L, "error('not enough memory', 0)");
    try {
        callFilterOnHands(state.L, someDeal);
        ADD_FAILURE() << "no error";
    } catch (const ScriptOutOfMemory&) {
        ADD_FAILURE() << "the script's error taken for the budget's";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "not enough memory");
    }
}

// A constraint's budget is a few hundred megabytes: plenty for a constraint,
// yet a gigabyte string fails at once.
TEST(LimitedLuaState, ConstraintBudgetRefusesAGigabyteString) {
    LimitedState state;
    loadFilterScript(state.L, "local s = string.rep('x', 1e9) return #s > 0");
    EXPECT_THROW(callFilterOnHands(state.L, someDeal), ScriptOutOfMemory);
    compileFilter(state.L, "local s = string.rep('x', 1e7) return #s == 1e7");
    EXPECT_EQ(callFilterOnHands(state.L, someDeal), 1.0);
}

// The most memory this process has held at once since the last reset, as
// the kernel counts it (VmHWM): a copy of a text touches every byte of it.
std::size_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

void resetPeakResidentBytes() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    if (!(clearRefs << "5" << std::flush)) throw std::runtime_error("cannot reset the peak in /proc/self/clear_refs");
}

// C.new refuses a text longer than any hand before its parser copies it
// outside the budget, even a text that the budget holds; a hand with blanks
// after it up to that length is still read. Each case runs alone in a child
// process, whose peak memory would grow by the text's length with a copy.
TEST(LimitedLuaState, CardSetTextsLongerThanAHandAreRefusedBeforeTheyAreCopied) {
    // Of an error that may quote megabytes of text.
    constexpr std::size_t shownLength = 200;
    // Longer than the blocks that the C library may take from memory it
    // already holds, so that a copy is made in memory new to the process.
    constexpr std::size_t longLength = std::size_t{1} << 26;
    // CPU time after which a child counts as hung.
    constexpr double hangSeconds = 60;
    const std::string length = std::to_string(longLength);
    const struct {
        std::string text;   // a Lua expression
        const char* error;  // part of the error, or nullptr when the body returns true
    } cases[] = {
        {"('x'):rep(" + length + ")", "bad argument #1 to 'new' (card set text of 67108864 bytes, longer than 4096)"},
        {"'AKQ.JT9.876.5432' .. (' '):rep(" + length + ")", "(card set text of 67108880 bytes"},
        {"'AKQ.JT9.876.5432' .. (' '):rep(4096 - 16)", nullptr},
    };
    for (const auto& c : cases) {
        const std::string failure = testing_support::failureInChild(hangSeconds, [&c] {
            LimitedState state;
            loadFilterScript(state.L, "return C.count(C.new(text)) == 13");
            if (luaL_dostring(state.L, ("text = " + c.text + " collectgarbage()").c_str()) != LUA_OK)
                throw std::runtime_error("the text was not made");
            lua_getglobal(state.L, "text");
            std::size_t textLength = 0;
            const char* text = lua_tolstring(state.L, -1, &textLength);
            lua_settop(state.L, 0);  // the global keeps it
            resetPeakResidentBytes();
            const std::size_t before = peakResidentBytes();
            std::string error;
            try {
                if (callFilterOnHands(state.L, someDeal) != 1.0) error = "answered false";
            } catch (const std::runtime_error& e) {
                error = e.what();
            }
            const std::size_t grown = peakResidentBytes() - before;
            if (grown > longLength / 2)
                throw std::runtime_error("the text was copied: the peak memory grew by " + std::to_string(grown) +
                                         " bytes");
            if (c.error ? error.find(c.error) == std::string::npos : !error.empty())
                throw std::runtime_error("error \"" + error.substr(0, shownLength) + "\"");
            if (state.heldBytes() > constraintMemoryBytes) throw std::runtime_error("past the budget");
            // A copy shows in the peak.
            const std::size_t unchanged = peakResidentBytes();
            lua_pushlstring(state.L, text, textLength);
            if (textLength >= longLength && peakResidentBytes() - unchanged < longLength / 2)
                throw std::runtime_error("a copy of the text does not show in the peak memory");
        });
        EXPECT_EQ(failure, "") << c.text;
    }
}

// Lua shrinks blocks too (a compiled chunk's code to its length, a table's
// array part when it rehashes): what it hands back returns to the budget,
// so a state that grows, frees and collects for long never runs short.
TEST(LimitedLuaState, ShrunkBlocksReturnToTheBudget) {
    // Each call leaves garbage of which the budget would lose tens of
    // kilobytes if it missed what a shrink hands back.
    const char* bodies[] = {
        "source = source or ('x = 1 '):rep(600) for i = 1, 20 do assert(load(source)) end return true",
        "for i = 1, 4 do local t = {} for j = 1, 4096 do t[j] = j end for j = 2, 4096 do t[j] = nil end "
        "t.x = 1 end return true",
    };
    // Together many times the budget.
    constexpr int calls = 80;
    constexpr std::size_t smallBudget = std::size_t{2} << 20;
    for (const char* body : bodies) {
        LimitedState state(generousLimitSeconds, smallBudget);
        loadFilterScript(state.L, body);
        int call = 0;
        try {
            for (; call < calls; ++call) callFilterOnHands(state.L, someDeal);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << " at call " << call << ": " << body;
        }
    }
}

}  // namespace
