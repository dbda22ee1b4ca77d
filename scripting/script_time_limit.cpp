#include "scripting/script_time_limit.h"

#include <time.h>

#include <new>

#include <boost/format.hpp>

#include "kestrin/cpu_clock.h"
#include "scripting/lua_api.h"

namespace {

// Lua instructions between two looks at the clock: a fraction of a
// millisecond of Lua, while a reading of the process times costs about a
// microsecond.
constexpr int checkInstructions = 200000;
constexpr long long nanosecondsPerSecond = 1000000000;

// Lives in a Lua userdata, which is aligned for a double but not for a long double.
struct RunLimit {
    double seconds;
    double start;  // clock at the run's first reading; negative before it
    bool exceeded;
};

// Coarse wall clock at the thread's last reading between calls. Per thread
// rather than per state, so that a call costs no registry lookup while the
// clock has not ticked; a thread runs one state at a time.
thread_local long long lastTick = 0;

// The registry key of a state's limit: this variable's address.
const char limitKey = 0;

RunLimit* limitOf(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &limitKey);
    auto* limit = static_cast<RunLimit*>(lua_touserdata(L, -1));
    lua_settop(L, -2);
    return limit;
}

// Reads the clock: false once the run has passed its limit. The run's time
// counts from its first reading: restarting a run then costs no reading,
// and short runs never read the clock at all. A failed reading stops the
// run, which could not be bounded otherwise.
bool withinLimit(RunLimit& limit) {
    const double now = static_cast<double>(kestrin::processCpuSeconds());
    if (now < 0) return false;
    if (limit.start < 0) {
        limit.start = now;
        return true;
    }
    return now - limit.start <= limit.seconds;
}

void checkHook(lua_State* L, lua_Debug*);

// From now on the hook raises at every instruction, so that a script that
// catches the error with pcall meets it again outside.
void stopRun(lua_State* L, RunLimit& limit) {
    limit.exceeded = true;
    lua_sethook(L, checkHook, LUA_MASKCOUNT, 1);
}

void checkHook(lua_State* L, lua_Debug*) {
    RunLimit* limit = limitOf(L);
    if (!limit) return;
    if (!limit->exceeded) {
        if (withinLimit(*limit)) {
            // Another part of the program may have asked for this check early.
            if (lua_gethookcount(L) != checkInstructions)
                lua_sethook(L, checkHook, LUA_MASKCOUNT, checkInstructions);
            return;
        }
        stopRun(L, *limit);
    }
    lua_pushliteral(L, "time limit exceeded");
    lua_error(L);
}

int installLimit(lua_State* L) {
    auto* limit = static_cast<RunLimit*>(lua_newuserdata(L, sizeof(RunLimit)));
    *limit = RunLimit{lua_tonumber(L, 1), -1, false};
    lua_rawsetp(L, LUA_REGISTRYINDEX, &limitKey);
    return 0;
}

// The coarse clock is read without a system call in a few nanoseconds; it
// ticks every few milliseconds.
long long coarseTick() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
}

}  // namespace

ScriptTimeout::ScriptTimeout(double seconds)
    : ScriptStopped((boost::format("The constraints function ran for more than %1% seconds of CPU time and was "
                                   "stopped: it is too slow, or it may never return.") %
                     seconds)
                        .str()),
      seconds_(seconds) {}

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

void checkTimeLimit(lua_State* L) {
    const long long tick = coarseTick();
    if (tick == lastTick) return;
    lastTick = tick;
    RunLimit* limit = limitOf(L);
    if (!limit) return;
    if (!limit->exceeded) {
        if (withinLimit(*limit)) return;
        stopRun(L, *limit);
    }
    throw ScriptTimeout(limit->seconds);
}

void throwIfTimeLimitExceeded(lua_State* L) {
    const RunLimit* limit = limitOf(L);
    if (limit && limit->exceeded) throw ScriptTimeout(limit->seconds);
}
