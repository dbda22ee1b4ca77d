#include "scripting/filter.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "kestrin/parser_error.h"
#include "scripting/card_set_library.h"
#include "scripting/constraint_libraries.h"
#include "scripting/lua_memory.h"
#include "scripting/script_time_limit.h"

namespace {

constexpr const char* filterName = "filter";
constexpr const char* wrapperHead = "function filter(N, E, S, W) ";
// On the body's last line, so that Lua's messages about the body's end name
// that line; a body ending in a comment is closed on a line of its own.
constexpr const char* wrapperTail = " end";
constexpr const char* wrapperTailOnItsOwnLine = "\nend";
constexpr int filterArguments = 4;

// Room for a number written as Lua writes it ("%.14g").
constexpr int numberTextSize = 32;

// A weight no sum of weights could hold; named without the sign the C
// library may give a nan.
std::string notFiniteWeightMessage(double answer) {
    const char* value = std::isnan(answer) ? "nan" : answer < 0 ? "-inf" : "inf";
    return std::string("The constraints function returned ") + value +
           ": a deal's weight must be a finite number.";
}

}  // namespace

std::string errorValueText(lua_State* L) {
    switch (lua_type(L, -1)) {
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        // Cut before anything copies it: the value lives in the state's
        // memory, its copies would not.
        return kestrin::boundedMessageText(std::string_view(text, length));
    }
    case LUA_TNUMBER: {
        char text[numberTextSize];
        std::snprintf(text, sizeof text, LUA_NUMBER_FMT, lua_tonumber(L, -1));
        return text;
    }
    default:
        return std::string();
    }
}

namespace {

// The error value on top as text, or its type when it has none.
std::string errorText(lua_State* L) {
    if (lua_gettop(L) == 0) return "(no error object)";
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) return errorValueText(L);
    return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
}

template <class Error>
[[noreturn]] void throwTopError(lua_State* L) {
    Error error(errorText(L));
    if (lua_gettop(L) > 0) lua_settop(L, -2);
    // A run stopped by the state's time limit is reported as such.
    throwIfTimeLimitExceeded(L);
    throw error;
}

int openLibraries(lua_State* L) {
    openConstraintLibraries(L);
    registerCardSetLibrary(L);
    return 0;
}

struct FilterCall {
    const kestrin::CardSet* hands[filterArguments];
    double answer;
};

// Runs inside lua_pcall, so nothing it does (a filter redefined as a
// non-function, a globals table with raising metamethods, running out of
// memory) can raise outside protection. While the script runs, this frame
// holds the filter's arguments only: neither the call's address nor the
// card sets' metatable waits on its stack.
int runFilter(lua_State* L) {
    auto* call = static_cast<FilterCall*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_getglobal(L, filterName);
    const int metatable = pushCardSetMetatable(L);  // one lookup for the four sets
    for (const kestrin::CardSet* hand : call->hands) *pushCardSetWith(L, metatable) = *hand;
    lua_remove(L, metatable);
    lua_callk(L, filterArguments, 1, 0, nullptr);
    if (lua_isboolean(L, -1))
        call->answer = lua_toboolean(L, -1) ? 1.0 : 0.0;
    else
        call->answer = lua_tonumberx(L, -1, nullptr);
    return 0;
}

}  // namespace

void throwLuaRuntimeError(lua_State* L) { throwTopError<std::runtime_error>(L); }

void throwLuaCompileError(lua_State* L) { throwTopError<std::invalid_argument>(L); }

void loadFilterScript(lua_State* L, const std::string& body) {
    lua_pushcfunction(L, openLibraries);
    if (lua_pcallk(L, 0, 0, 0, 0, nullptr) != LUA_OK) throwLuaRuntimeError(L);
    compileFilter(L, body);
}

void compileFilter(lua_State* L, const std::string& body) {
    const std::size_t zero = body.find('\0');
    if (zero != std::string::npos)
        throw std::invalid_argument("The constraints function holds a zero byte (character " +
                                    std::to_string(zero + 1) + "): it must be plain text.");
    // The body starts on the wrapper's first line, so Lua's line numbers are
    // the body's lines. Lua reads the text up to its zero byte, which the
    // body has none of.
    const std::string head = wrapperHead + body;
    if (luaL_loadstring(L, (head + wrapperTail).c_str()) != LUA_OK) {
        // The first message is the one to report: the second names a line past the body.
        if (luaL_loadstring(L, (head + wrapperTailOnItsOwnLine).c_str()) != LUA_OK) {
            lua_settop(L, -2);
            throwLuaCompileError(L);
        }
        lua_remove(L, -2);
    }
    // Code after the function's end runs here, and may never return.
    if (watchedPcall(L, 0, 0) != LUA_OK) throwLuaCompileError(L);
}

double callFilter(lua_State* L, const kestrin::CardSet* north, const kestrin::CardSet* east,
                  const kestrin::CardSet* south, const kestrin::CardSet* west) {
    FilterCall call{{north, east, south, west}, 0.0};
    lua_pushcfunction(L, runFilter);
    lua_pushlightuserdata(L, &call);
    const int status = watchedPcall(L, 1, 0);
    if (status != LUA_OK) {
        const std::string message = errorText(L);
        lua_settop(L, 0);
        throwIfTimeLimitExceeded(L);
        if (status == LUA_ERRMEM) throw ScriptOutOfMemory(message);
        throw std::runtime_error(message);
    }
    lua_settop(L, 0);
    checkTimeLimit(L);
    if (!std::isfinite(call.answer)) throw std::runtime_error(notFiniteWeightMessage(call.answer));
    return call.answer;
}

double callFilterOnHands(lua_State* L, const kestrin::Hands& hands) {
    return callFilter(L, &hands[kestrin::North], &hands[kestrin::East], &hands[kestrin::South],
                      &hands[kestrin::West]);
}
