/*
 * Tests loading and calling constraint bodies through the filter functions: how results become
 * weights, how compile and runtime errors read, and that the Lua stack is left empty after each
 * step. Most tests build a fresh lua_State for each table row so that one body cannot affect the
 * next, while the Filter fixture keeps one state across calls for tests about persistence. The
 * frame-slot probe and the allocation counter check that scripts reach no program values and that
 * long error texts are cut before the program copies them.
 */
#include "scripting/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "c_frame_slots.h"
#include "constraint_states.h"
#include "kestrin/parser_error.h"
#include "scripting/card_set_library.h"
#include "test_allocation.h"

namespace {

// Every test runs its filter on this one shared deal.
const kestrin::Hands& deal = testing_support::someDeal;

class Filter : public ::testing::Test {
protected:
    // The state starts bare, and the tests rely on loadFilterScript to provide the libraries and
    // the C table their bodies use.
    Filter() : L(luaL_newstate()) {}
    ~Filter() override { lua_close(L); }

    double call() { return callFilterOnHands(L, deal); }

    lua_State* L;
};

struct Answer {
    const char* body;
    double expected;
};

TEST_F(Filter, Answers) {
    // Each row gives a body and its weight. true gives 1, and false, nil, tables, card sets and
    // non-numeric strings give 0. Numeric strings are converted, padded hex included, and of
    // several results only the first counts.
    const Answer answers[] = {
        {"", 0.0},
        {"return true", 1.0},
        {"return false", 0.0},
        {"return 0.5", 0.5},
        {"return '0.5'", 0.5},
        {"return ' 0x10 '", 16.0},
        {"return -2", -2.0},
        {"return {}", 0.0},
        {"return nil", 0.0},
        {"return 'yes'", 0.0},
        {"return N", 0.0},
        {"return 1, true", 1.0},
        {"return N:hcp() >= 10 and C.balanced(N)", 1.0},
        {"return C.hcp(N) == 10 and #N == 13 and tostring(N) == 'AKQ.JT9.876.5432'", 1.0},
        {"return #N * 1000 + #E * 100 + #S * 10 + #W", 13142},
        {"return tostring(S) == '.AK.A.A' and tostring(W) == 'T.Q..'", 1.0},
        {"if C.balanced(S) then return 1 end\nreturn 0.25", 0.25},
        // Finite numbers at the ends of the double range are weights.
        {"return 1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"return -1.7976931348623157e308", -std::numeric_limits<double>::max()},
        {"return 4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        // The wrapper's end is on a line of its own: comments may end a body.
        {"return #W == 2 -- West's short hand", 1.0},
        {"if #W == 2 then return 0.5 end\n-- other hands refused", 0.5},
    };
    // Each row gets a fresh state, and the stack is checked empty after loading as well as after
    // the call.
    for (const Answer& a : answers) {
        lua_State* state = luaL_newstate();
        loadFilterScript(state, a.body);
        EXPECT_EQ(lua_gettop(state), 0) << a.body;
        EXPECT_EQ(callFilterOnHands(state, deal), a.expected) << a.body;
        EXPECT_EQ(lua_gettop(state), 0) << a.body;
        lua_close(state);
    }
}

TEST_F(Filter, ScriptsCannotCorruptTheProgram) {
    // Each body answers 1 when the door it tries is closed.
    const char* const bodies[] = {
        "return load(string.dump(function() end)) == nil and 1",
        "return loadstring(string.dump(function() end)) == nil and 1",
        "return debug.getupvalue(string.gmatch('a', 'a'), 1) == nil and 1",
        "return debug.setupvalue(string.gmatch('a', 'a'), 1, 5) == nil and 1",
        // The library functions that wrappers guard are their upvalues.
        "return debug.getupvalue(load, 1) == nil and debug.getupvalue(debug.getinfo, 1) == nil and "
        "not pcall(debug.upvaluejoin, function() return load end, 1, load, 1) and 1",
        "return not pcall(debug.setmetatable, N, {}) and 1",
        "return os.setlocale('C') == nil and os.setlocale() ~= nil and 1",
    };
    for (const char* body : bodies) {
        lua_State* state = luaL_newstate();
        loadFilterScript(state, body);
        EXPECT_EQ(callFilterOnHands(state, deal), 1.0) << body;
        lua_close(state);
    }
}

// While the filter runs, and while a message handler runs above a card-set
// function that raises, the C frames beneath keep no address of the
// program's nor the card sets' metatable, which a constraint must not reach.
TEST_F(Filter, FramesBeneathTheScriptKeepNoProgramValues) {
    // Three places to probe: the filter itself, and message handlers running above errors raised
    // by arithmetic on a card set and by C.hcp given a number.
    const char* const bodies[] = {
        "held = programValuesInCFrames()",
        "xpcall(function() return N + 5 end, function() held = programValuesInCFrames() end)",
        "xpcall(function() return C.hcp(N, S, 5) end, function() held = programValuesInCFrames() end)",
    };
    for (const char* body : bodies) {
        lua_State* state = luaL_newstate();
        loadFilterScript(state, body);
        // The probe is registered after loading and before the call. Its text lands in the global
        // held, and an empty string means no program address was found.
        lua_register(state, "programValuesInCFrames", testing_support::programValuesInCFrames);
        callFilterOnHands(state, deal);
        lua_getglobal(state, "held");
        EXPECT_STREQ(lua_tostring(state, -1), "") << body;
        lua_close(state);
    }
}

TEST_F(Filter, HandsArriveInSeatOrder) {
    loadFilterScript(L, "return #N * 1000 + #E * 100 + #S * 10 + #W");
    // Cards counts 1, 2, 3 and 4 (from the masks 1, 3, 7 and 15) in N, E, S and W give 1234, so
    // any swap of seats changes the digits.
    kestrin::CardSet n = 1, e = 3, s = 7, w = 15;
    EXPECT_EQ(callFilter(L, &n, &e, &s, &w), 1234.0);
}

TEST_F(Filter, GlobalsPersistBetweenCalls) {
    // The body bumps a global on each call, and 1, 2, 3 shows the global table is not reset
    // between calls.
    loadFilterScript(L, "calls = (calls or 0) + 1 return calls");
    EXPECT_EQ(call(), 1.0);
    EXPECT_EQ(call(), 2.0);
    EXPECT_EQ(call(), 3.0);
}

struct Failure {
    const char* body;
    const char* messageEnd;
};

// Returns the last length characters of text, or all of it when shorter, so a message's ending can
// be compared without its chunk-name prefix.
std::string tail(const std::string& text, size_t length) {
    return text.size() < length ? text : text.substr(text.size() - length);
}

TEST_F(Filter, CompileErrorsNameTheBodyLine) {
    const Failure failures[] = {
        {"return +", "]:1: unexpected symbol near '+'"},
        {"local x = 1\nlocal y = 2\nreturn x y", "]:3: 'end' expected (to close 'function' at line 1) near 'y'"},
        {"local x = 1\n\nif x then return x", "]:3: 'end' expected (to close 'function' at line 1) near <eof>"},
        // Errors at the body's end name its last line, the wrapper's own end included.
        {"\n\nreturn (", "]:3: unexpected symbol near 'end'"},
        {"end", "]:1: <eof> expected near 'end'"},
        {"return 1 end", "]:1: <eof> expected near 'end'"},
        {"return (\n-- unfinished", "]:2: unexpected symbol near <eof>"},
        {"return 1 --[[ unclosed", "]:1: unfinished long comment near <eof>"},
    };
    for (const Failure& f : failures) {
        lua_State* state = luaL_newstate();
        try {
            loadFilterScript(state, f.body);
            ADD_FAILURE() << "compiled: " << f.body;
        } catch (const std::invalid_argument& error) {
            std::string message = error.what();
            // rfind at position 0 tests for a prefix: the chunk name quotes the wrapper header
            // around the body.
            EXPECT_EQ(message.rfind("[string \"function filter(N, E, S, W) ", 0), 0u) << message;
            EXPECT_EQ(tail(message, std::string(f.messageEnd).size()), f.messageEnd) << f.body;
        }
        EXPECT_EQ(lua_gettop(state), 0) << f.body;
        lua_close(state);
    }
}

// Lua would read the text only up to a zero byte, and run what comes before
// it: a constraint holding one is refused whole.
TEST_F(Filter, ZeroBytesAreRefused) {
    // Explicit lengths keep the zero bytes in the strings. The expected message gives the 1-based
    // position: 12 for the first body, whose eleven characters precede the zero.
    const std::string bodies[] = {
        std::string("return true\0 while true do end", 30),
        std::string("\0", 1),
        std::string("return 1 -- \0", 14),
    };
    for (const std::string& body : bodies) {
        lua_State* state = luaL_newstate();
        try {
            loadFilterScript(state, body);
            ADD_FAILURE() << "compiled: " << body.size() << " bytes";
        } catch (const std::invalid_argument& error) {
            const std::string expected = "The constraints function holds a zero byte (character " +
                                         std::to_string(body.find('\0') + 1) + "): it must be plain text.";
            EXPECT_EQ(error.what(), expected);
        }
        EXPECT_EQ(lua_gettop(state), 0);
        // A refused body must leave no filter defined in the state.
        lua_getglobal(state, "filter");
        EXPECT_TRUE(lua_isnil(state, -1)) << "no filter defined";
        lua_close(state);
    }
}

TEST_F(Filter, FailingChunkIsACompileError) {
    luaL_openlibs(L);
    registerCardSetLibrary(L);
    // Locking _G makes the chunk's own definition of filter raise. The test expects that raise
    // during loading to come out as invalid_argument with the raw message.
    luaL_dostring(L, "setmetatable(_G, {__newindex = function() error('locked', 0) end})");
    // luaL_dostring leaves its results on the stack, and clearing them lets the final check see
    // only what compileFilter leaves.
    lua_settop(L, 0);
    try {
        compileFilter(L, "return 1");
        ADD_FAILURE() << "compiled";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "locked");
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(Filter, RuntimeErrorsLeaveTheStateUsable) {
    // Endings cover positioned errors, argument errors from the card-set library, error objects
    // that are not strings (described by type, or as text for numbers), Lua and C stack overflows,
    // and weights that are not finite.
    const Failure failures[] = {
        {"if N:hcp() == 10 then error('no') end return 1", "]:1: no"},
        {"local t = nil\n\nreturn t.x", "]:3: attempt to index local 't' (a nil value)"},
        {"return C.hcp(5)", "bad argument #1 to 'hcp' (C expected, got number)"},
        {"return N:shape(1, 2)", "too many arguments for `shape' function, expected 1 or 2, but got 3"},
        {"error(nil)", "(error object is a nil value)"},
        {"error({})", "(error object is a table value)"},
        {"error(N)", "(error object is a userdata value)"},
        {"error(42)", "42"},
        {"error(0.1)", "0.1"},
        {"error(true)", "(error object is a boolean value)"},
        {"error('shown\\0whole', 0)", "shown\\0whole"},
        {"local function f() return f() + 1 end return f()", "stack overflow"},
        {"local function f() return N:shape(f) end return f()", "C stack overflow"},
        {"return ('x'):rep(3) + 1", "]:1: attempt to perform arithmetic on a string value"},
        // No sum of weights could hold a weight that is not a finite number.
        {"return math.huge", "returned inf: a deal's weight must be a finite number."},
        {"return -math.huge", "returned -inf: a deal's weight must be a finite number."},
        {"return 0/0", "returned nan: a deal's weight must be a finite number."},
        {"return -(0/0)", "returned nan: a deal's weight must be a finite number."},
        {"return 1e308 * 10", "returned inf: a deal's weight must be a finite number."},
        {"return '1e999'", "returned inf: a deal's weight must be a finite number."},
    };
    for (const Failure& f : failures) {
        lua_State* state = luaL_newstate();
        // The prefix lets the failing body run only on the first call, and later calls return
        // 0.75, which proves the state still works after the error.
        loadFilterScript(state, std::string("if calls then return 0.75 end calls = 1 ") + f.body);
        lua_pushnil(state);  // the stack is cleared even with values on it
        try {
            callFilterOnHands(state, deal);
            ADD_FAILURE() << "no error: " << f.body;
        } catch (const std::runtime_error& error) {
            std::string message = error.what();
            EXPECT_EQ(tail(message, std::string(f.messageEnd).size()), f.messageEnd) << f.body;
        }
        EXPECT_EQ(lua_gettop(state), 0) << f.body;
        EXPECT_EQ(callFilterOnHands(state, deal), 0.75) << f.body;
        EXPECT_EQ(lua_gettop(state), 0) << f.body;
        lua_close(state);
    }
}

// A message of many megabytes lives in the state's memory; the program's
// copies of it are cut first, so a refusal costs no more than the cut text.
TEST_F(Filter, HugeErrorMessagesAreCutBeforeTheyAreCopied) {
    const std::string mark = kestrin::cutTextMark;
    // room is the text that fits beside the mark.
    const std::size_t room = kestrin::messageTextBytes - mark.size();
    std::string accents;
    // Each accented character takes two bytes, so room / 2 of them fill at most room bytes without
    // splitting one.
    for (std::size_t i = 0; i < room / 2; ++i) accents += "\xc3\xa9";
    std::string zeros;
    // A zero byte shows in the message as a backslash and 0, two characters, so room / 2 of them
    // fit.
    for (std::size_t i = 0; i < room / 2; ++i) zeros += "\\0";
    struct Case {
        const char* body;
        std::string expected;
    };
    // Eight million bytes each: far past the cut, small for the state's budget.
    const Case cases[] = {
        {"error(string.rep('\\0', 2^23), 0)", zeros + mark},
        {"error(string.rep('x', 2^23), 0)", std::string(room, 'x') + mark},
        {"error(string.rep('\\195\\169', 2^22), 0)", accents + mark},  // never half a character
        {"end error(string.rep('y', 2^23), 0) function f()", std::string(room, 'y') + mark},  // a failing chunk
    };
    // The message, its copy in the exception and their growth: a few times the cut text.
    const std::size_t copiedAtMost = 16 * kestrin::messageTextBytes;
    for (const Case& c : cases) {
        testing_support::LimitedState state;
        std::string message;
        std::size_t copied = 0;
        try {
            const std::size_t before = testing_support::allocatedBytes();
            try {
                loadFilterScript(state.L, c.body);
                callFilterOnHands(state.L, deal);
            } catch (...) {
                // Measured before rethrowing, while the exception and its message still exist, so
                // copied covers the program's copies of the message.
                copied = testing_support::allocatedBytes() - before;
                throw;
            }
            ADD_FAILURE() << "no error: " << c.body;
        } catch (const std::exception& error) {
            message = error.what();
        }
        EXPECT_EQ(message, c.expected) << c.body;
        EXPECT_LE(message.size(), kestrin::messageTextBytes) << c.body;
        EXPECT_LE(copied, copiedAtMost) << c.body;
        EXPECT_EQ(lua_gettop(state.L), 0) << c.body;
    }
}

TEST_F(Filter, MissingOrGuardedFilterFailsInsideProtection) {
    // The first call sets the global filter to 5 and returns 1, and the second finds filter is not
    // a function and must throw.
    loadFilterScript(L, "filter = 5 return 1");
    EXPECT_EQ(call(), 1.0);
    EXPECT_THROW(call(), std::runtime_error);
    EXPECT_EQ(lua_gettop(L), 0);

    // A globals table whose lookups raise: the raise stays inside the call.
    compileFilter(L, "filter = nil setmetatable(_G, {__index = function(_, k) error('strict ' .. k, 0) end})");
    // This call runs the new body, which removes filter and returns nothing, hence 0. The next
    // lookup of filter then goes through __index and raises.
    EXPECT_EQ(call(), 0.0);
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "strict filter");
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(Filter, ThrowHelpersPopTheMessage) {
    lua_pushinteger(L, 7);
    lua_pushstring(L, "bad thing");
    try {
        // The helper takes the message from the top of the stack and pops only it, so the 7
        // beneath remains.
        throwLuaRuntimeError(L);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "bad thing");
    }
    EXPECT_EQ(lua_gettop(L), 1);
    lua_newtable(L);
    try {
        // An error object that is not a string is described by its type, as in the runtime errors
        // above.
        throwLuaCompileError(L);
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "(error object is a table value)");
    }
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
    // With an empty stack the helper still throws, and leaves the stack empty.
    EXPECT_THROW(throwLuaRuntimeError(L), std::runtime_error);
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
