#pragma once
// A CPU-time limit on the Lua code of a user's constraint, counting the user
// and system time of the thread that runs it, never that of the process's
// other threads. A hook looks at every call of a function and every
// thousand Lua instructions, and the caller's code looks between calls:
// each look reads the wall clock, and the thread's CPU clock (a system
// call) only once the wall clock says that the limit may have passed, as a
// thread spends no more CPU time than passes on the wall clock. A run thus
// stops at the first call, or within a thousand instructions, after its
// limit, however busy the machine: late by the library call in progress at
// most. For loops of instructions that each run long (joining or comparing
// strings of megabytes), a timer of the thread's CPU time makes the hook
// look at the next instruction after every 10 ms of it too, as soon as the
// kernel delivers its tick. Only a single library call that never returns
// is out of reach.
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
// coroutines it resumes, for more than `seconds` of CPU time since the run
// began raises an error that no pcall of the script can swallow.
// The state's libraries must be the constraint libraries
// (openConstraintLibraries): a script's own hooks, finalizers or native code
// would run outside the limit. Throws std::bad_alloc, or std::runtime_error
// when the thread's CPU-time timer cannot be made.
void setTimeLimit(lua_State* L, double seconds);
// Starts a new run: the time counts afresh from now. A run is watched on the
// thread that starts it, which makes its calls and whose CPU clock it reads.
// Throws as setTimeLimit.
void restartTimeLimit(lua_State* L);

// lua_pcall(L, nargs, nresults, 0) for a call into a limited state's Lua
// code: while it runs, the thread's timer makes the hook look at the clock.
int watchedPcall(lua_State* L, int nargs, int nresults);
// Between two calls into L: throws ScriptTimeout once the current run has
// passed its limit. Cheap enough for every call: a reading of the wall
// clock, and of the CPU clock only once the limit may have passed.
void checkTimeLimit(lua_State* L);
// Throws ScriptTimeout when the limit has stopped the current run; for the
// callers of a failed protected call on L.
void throwIfTimeLimitExceeded(lua_State* L);

// For the constraint libraries' coroutine.resume and coroutine.wrap: lua_resume
// of co by L, with the timer watching co while it runs. Once the run is
// stopped, co and L both raise again at their next instruction.
int resumeWatched(lua_State* L, lua_State* co, int nargs);
// Whether the limit has stopped the current run of L's state.
bool timeLimitStopped(lua_State* L);
// For the protected calls that scripts make (pcall, xpcall,
// coroutine.resume): once the limit has stopped the run, raises its error
// again at once. A C function that makes such calls in a loop (table.sort's
// comparator, gsub's replacement) would otherwise go through all of them,
// each failing at once and answering false.
void raiseIfStopped(lua_State* L);
