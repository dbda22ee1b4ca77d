// A constraint's Lua state holds no more memory than its budget: a script
// that asks for more fails with Lua's memory error at once, and the state
// stays usable.
#include "scripting/lua_memory.h"

#include <gtest/gtest.h>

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

// C.new refuses a text longer than any hand before its parser copies it
// outside the budget, even a text that the budget holds once; a hand with
// blanks after it up to that length is still read.
TEST(LimitedLuaState, CardSetTextsLongerThanAHandAreRefusedBeforeTheyAreCopied) {
    // Of an error that may quote a megabyte of text.
    constexpr std::size_t shownLength = 200;
    const struct {
        const char* body;
        const char* error;  // part of the error, or nullptr when the body returns true
    } cases[] = {
        {"return C.new(('x'):rep(1e6)) ~= nil",
         "bad argument #1 to 'new' (card set text of 1000000 bytes, longer than 4096)"},
        {"return C.new('AKQ.JT9.876.5432' .. (' '):rep(1e6)) ~= nil", "(card set text of 1000016 bytes"},
        {"return C.count(C.new('AKQ.JT9.876.5432' .. (' '):rep(4096 - 16))) == 13", nullptr},
    };
    for (const auto& c : cases) {
        LimitedState state(generousLimitSeconds, testBudget);
        loadFilterScript(state.L, c.body);
        try {
            EXPECT_EQ(callFilterOnHands(state.L, someDeal), 1.0) << c.body;
            EXPECT_EQ(c.error, nullptr) << "no error: " << c.body;
        } catch (const std::runtime_error& e) {
            ASSERT_NE(c.error, nullptr) << e.what();
            const std::string what = e.what();
            EXPECT_NE(what.find(c.error), std::string::npos) << c.body << ": " << what.substr(0, shownLength);
        }
        EXPECT_LE(state.heldBytes(), testBudget) << c.body;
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
