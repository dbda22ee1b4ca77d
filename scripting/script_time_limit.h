#pragma once
// A CPU-time limit on the Lua code of a user's constraint: a count hook reads
// the process CPU clock every few hundred thousand Lua instructions and
// stops a run that has gone on for longer than its limit, so that a
// constraint that never returns cannot freeze the program.
#include <stdexcept>

struct lua_State;

// Seconds of CPU time one run of a user's constraint may take: the dialog's
// whole test, or one deal of a constrained dealer.
constexpr double constraintRunSeconds = 10.0;

// What a run stopped by its limit throws.
class ScriptTimeout : public std::runtime_error {
public:
    explicit ScriptTimeout(double seconds);
};

// Installs the limit on L (kept in its registry, so it lives as long as the
// state) and starts its first run. Lua code running on L, and on the
// coroutines it creates, for more than `seconds` of CPU time since the run
// began raises an error that no pcall of the script can swallow for long.
void setTimeLimit(lua_State* L, double seconds);
// Starts a new run: the time counts afresh.
void restartTimeLimit(lua_State* L);
// Throws ScriptTimeout when the limit has stopped the current run; for the
// callers of a failed protected call on L.
void throwIfTimeLimitExceeded(lua_State* L);
