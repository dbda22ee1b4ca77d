#pragma once
// A CPU-time limit on the Lua code of a user's constraint, counting user and
// system time. A count hook reads the process CPU clock every few hundred
// thousand Lua instructions, and the caller's code reads it between calls,
// so that neither a constraint that never returns nor one whose every call
// is a long library call freezes the program.
#include "scripting/script_stopped.h"

struct lua_State;

// Seconds of CPU time one run of a user's constraint may take: the dialog's
// whole test, or one deal of a constrained dealer.
constexpr double constraintRunSeconds = 10.0;

// What a run stopped by its limit throws.
class ScriptTimeout : public ScriptStopped {
public:
    explicit ScriptTimeout(double seconds);
    // The limit that was passed.
    double seconds() const { return seconds_; }

private:
    double seconds_;
};

// Installs the limit on L (kept in its registry, so it lives as long as the
// state) and starts its first run. Lua code running on L, and on the
// coroutines it creates, for more than `seconds` of CPU time since the run
// began raises an error that no pcall of the script can swallow for long.
// The state's libraries must not let scripts set hooks of their own
// (openConstraintLibraries).
void setTimeLimit(lua_State* L, double seconds);
// Starts a new run: the time counts afresh.
void restartTimeLimit(lua_State* L);
// Between two calls into L: throws ScriptTimeout once the current run has
// passed its limit. Cheap enough for every call: the CPU clock is read only
// when the coarse wall clock has ticked since the last reading.
void checkTimeLimit(lua_State* L);
// Throws ScriptTimeout when the limit has stopped the current run; for the
// callers of a failed protected call on L.
void throwIfTimeLimitExceeded(lua_State* L);
