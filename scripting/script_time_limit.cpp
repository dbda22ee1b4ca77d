#include "scripting/script_time_limit.h"

#include <boost/format.hpp>

#include "kestrin/cpu_clock.h"
#include "scripting/lua_api.h"

namespace {

// Lua instructions between two looks at the clock: a fraction of a
// millisecond of Lua, while a reading of the process times costs about a
// microsecond.
constexpr int checkInstructions = 200000;

// Lives in a Lua userdata, which is aligned for a double but not for a long double.
struct RunLimit {
    double seconds;
    double start;  // clock at the run's first check; negative before it
    bool exceeded;
};

// The registry key of a state's limit: this variable's address.
const char limitKey = 0;

RunLimit* limitOf(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &limitKey);
    auto* limit = static_cast<RunLimit*>(lua_touserdata(L, -1));
    lua_settop(L, -2);
    return limit;
}

void checkHook(lua_State* L, lua_Debug*) {
    RunLimit* limit = limitOf(L);
    if (!limit) return;
    if (!limit->exceeded) {
        const double now = static_cast<double>(kestrin::processUserSeconds());
        // The run's time counts from its first check: restarting a run then
        // costs no clock reading, and short runs never read it at all. A
        // failed reading stops the run, which could not be bounded otherwise.
        if (now >= 0 && limit->start < 0) {
            limit->start = now;
            return;
        }
        if (now >= 0 && now - limit->start <= limit->seconds) return;
        limit->exceeded = true;
    }
    // From now on at every instruction, so that a script that catches the
    // error with pcall meets it again outside.
    lua_sethook(L, checkHook, LUA_MASKCOUNT, 1);
    lua_pushliteral(L, "time limit exceeded");
    lua_error(L);
}

int installLimit(lua_State* L) {
    auto* limit = static_cast<RunLimit*>(lua_newuserdata(L, sizeof(RunLimit)));
    *limit = RunLimit{lua_tonumber(L, 1), -1, false};
    lua_rawsetp(L, LUA_REGISTRYINDEX, &limitKey);
    return 0;
}

}  // namespace

ScriptTimeout::ScriptTimeout(double seconds)
    : std::runtime_error(
          (boost::format("The constraints function ran for more than %1% seconds of CPU time and was stopped: "
                         "it may never return.") %
           seconds)
              .str()) {}

void setTimeLimit(lua_State* L, double seconds) {
    lua_pushcfunction(L, installLimit);
    lua_pushnumber(L, seconds);
    if (lua_pcallk(L, 1, 0, 0, 0, nullptr) != LUA_OK) {
        lua_settop(L, -2);
        throw std::bad_alloc();
    }
    restartTimeLimit(L);
}

void restartTimeLimit(lua_State* L) {
    RunLimit* limit = limitOf(L);
    if (!limit) return;
    limit->start = -1;
    limit->exceeded = false;
    lua_sethook(L, checkHook, LUA_MASKCOUNT, checkInstructions);
}

void throwIfTimeLimitExceeded(lua_State* L) {
    const RunLimit* limit = limitOf(L);
    if (limit && limit->exceeded) throw ScriptTimeout(limit->seconds);
}
