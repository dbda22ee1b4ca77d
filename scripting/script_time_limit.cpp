#include "scripting/script_time_limit.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include <boost/format.hpp>

#include "kestrin/cpu_clock.h"
#include "scripting/lua_api.h"
#include "scripting/lua_memory.h"

namespace {

// Lua instructions between two looks at the wall clock: microseconds of
// Lua, while a look costs tens of nanoseconds.
constexpr int checkInstructions = 1000;
// The hook looks at every call of a function too, Lua's or a library's: a
// loop of slow library calls runs few instructions.
constexpr int checkMask = LUA_MASKCALL | LUA_MASKCOUNT;
// A thread spends at most a second of CPU time in a second of the wall
// clock, which time synchronisation may slow by a fraction of a percent:
// the share of the time left to a run that may pass on the wall clock
// before its thread's CPU clock, a system call of a microsecond or more, is
// read again.
constexpr double surelyWithinShare = 0.99;
// A thread's CPU time between two ticks of its timer, which make the hook
// look at the next instruction: how far a loop of instructions that each
// run long (joining or comparing strings of megabytes) may pass the limit,
// as long as the kernel delivers the ticks in time. A tick costs a few
// microseconds.
constexpr long tickNanoseconds = 10000000;
constexpr long long nanosecondsPerSecond = 1000000000;
// The timer's signal: a real-time one, which no library the programs link
// uses, above the few that the C library keeps for itself below SIGRTMIN.
constexpr int tickSignalAboveMinimum = 4;
// The error of a stopped run, as the script's handlers and pcalls see it.
constexpr const char* stopMessage = "time limit exceeded";

// Lives in a Lua userdata, which is aligned for a double but not for a long double.
struct RunLimit {
    double seconds;
    double start;  // the clock when the run started; negative when it could not be read
    // The point of the wall clock (CLOCK_MONOTONIC) before which the run
    // cannot have passed its limit.
    double surelyWithinUntil;
    bool exceeded;
};

// The registry key of a state's limit, which keeps it alive: this variable's address.
const char limitKey = 0;

// Restarting a run, once per deal, finds the limit of a state with a budget
// of its own at once.
RunLimit* limitOf(lua_State* L) {
    if (void** space = limitedStateExtraSpace(L)) return static_cast<RunLimit*>(*space);
    lua_rawgetp(L, LUA_REGISTRYINDEX, &limitKey);
    auto* limit = static_cast<RunLimit*>(lua_touserdata(L, -1));
    lua_settop(L, -2);
    return limit;
}

// One per OS thread that starts runs: a timer of the thread's CPU time, and
// what its signal handler needs.
struct ThreadWatch {
    timer_t timer{};
    // The Lua thread of the call in progress on this OS thread, if any.
    std::atomic<lua_State*> running{nullptr};
    // The last reading for a run's start, and the coarse wall-clock tick it was made in.
    long long readingTick = -1;
    double reading = 0;
};
static_assert(std::atomic<lua_State*>::is_always_lock_free, "the signal handler may only touch lock-free atomics");

// Trivially destructible, so reading it costs no initialisation check.
thread_local ThreadWatch* currentWatch = nullptr;

void checkHook(lua_State* L, lua_Debug*);

int tickSignal() { return SIGRTMIN + tickSignalAboveMinimum; }

// Runs on the watched thread itself, between any two of its machine
// instructions: it only sets the hook's count (which Lua's own interpreter
// does from a signal handler too), so that the hook looks at the clock at
// the next Lua instruction.
void onTick(int, siginfo_t* info, void*) {
    auto* watch = static_cast<ThreadWatch*>(info->si_value.sival_ptr);
    if (lua_State* L = watch->running.load(std::memory_order_relaxed)) lua_sethook(L, checkHook, checkMask, 1);
}

[[noreturn]] void throwSystemError(const char* call) {
    throw std::runtime_error(std::string("The time limit of the constraints function cannot be set up (") + call +
                             ": " + std::strerror(errno) + ").");
}

void maskTickSignal(int how) {
    sigset_t tick;
    sigemptyset(&tick);
    sigaddset(&tick, tickSignal());
    pthread_sigmask(how, &tick, nullptr);
}

// Deletes the thread's watch when the thread ends. The signal is blocked
// first, so that a tick still pending never reaches the freed watch.
struct WatchOwner {
    ThreadWatch* watch = nullptr;
    ~WatchOwner() {
        if (!watch) return;
        maskTickSignal(SIG_BLOCK);
        currentWatch = nullptr;
        timer_delete(watch->timer);
        delete watch;
    }
};
thread_local WatchOwner watchOwner;

// A child process has no timers of its parent's: the forking thread, the
// only one it has, makes a watch anew.
void forgetWatchInChild() {
    delete watchOwner.watch;
    watchOwner.watch = nullptr;
    currentWatch = nullptr;
}

void installTickHandler() {
    struct sigaction action {};
    action.sa_sigaction = onTick;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (sigaction(tickSignal(), &action, nullptr) != 0) throwSystemError("sigaction");
    pthread_atfork(nullptr, nullptr, forgetWatchInChild);
}

ThreadWatch& threadWatch() {
    if (currentWatch) return *currentWatch;
    static std::once_flag handlerInstalled;
    std::call_once(handlerInstalled, installTickHandler);
    auto watch = std::make_unique<ThreadWatch>();
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = tickSignal();
    event.sigev_value.sival_ptr = watch.get();
    event._sigev_un._tid = gettid();  // sigev_notify_thread_id, which glibc does not name
    if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &watch->timer) != 0) throwSystemError("timer_create");
    const itimerspec everyTick{{0, tickNanoseconds}, {0, tickNanoseconds}};
    if (timer_settime(watch->timer, 0, &everyTick, nullptr) != 0) {
        timer_delete(watch->timer);
        throwSystemError("timer_settime");
    }
    watchOwner.watch = watch.release();
    currentWatch = watchOwner.watch;
    maskTickSignal(SIG_UNBLOCK);
    return *currentWatch;
}

// The run's clock: the CPU time of the thread that runs it (and its
// coroutines, which run on that thread), never what the process's other
// threads spend, such as the other dealers of a calculation.
double cpuNow() { return static_cast<double>(kestrin::threadCpuSeconds()); }

double wallNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / nanosecondsPerSecond;
}

// The coarse clock is read without a system call in a few nanoseconds; it
// ticks every few milliseconds.
long long coarseTick() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
}

// The clock for a run's start. A dealer starts a run for every deal, so a
// reading made by this thread within the same coarse tick is used again:
// the run then starts a few milliseconds early at most, never late.
double runStart(ThreadWatch& watch) {
    const long long tick = coarseTick();
    if (tick != watch.readingTick) {
        watch.reading = cpuNow();
        watch.readingTick = tick;
    }
    return watch.reading;
}

// False once the run has passed its limit. The thread's CPU clock is read
// only when the wall clock says that the limit may have passed. A failed
// reading stops the run, which could not be bounded otherwise.
bool withinLimit(RunLimit& limit) {
    const double wall = wallNow();
    if (wall < limit.surelyWithinUntil) return true;
    const double now = cpuNow();
    if (now < 0 || limit.start < 0) return false;
    const double left = limit.start + limit.seconds - now;
    if (left < 0) return false;
    limit.surelyWithinUntil = wall + left * surelyWithinShare;
    return true;
}

void raiseAtEveryInstruction(lua_State* L) {
    if (lua_gethookcount(L) != 1 || lua_gethook(L) != checkHook) lua_sethook(L, checkHook, checkMask, 1);
}

// From now on the hook raises at every instruction, so that a script that
// catches the error with pcall meets it again outside.
void stopRun(lua_State* L, RunLimit& limit) {
    limit.exceeded = true;
    raiseAtEveryInstruction(L);
}

void checkHook(lua_State* L, lua_Debug*) {
    RunLimit* limit = limitOf(L);
    if (!limit) {
        lua_sethook(L, nullptr, 0, 0);  // a timer's tick during a call of a state without a limit
        return;
    }
    if (!limit->exceeded) {
        if (withinLimit(*limit)) {
            // A tick of the timer may have asked for this look.
            if (lua_gethookcount(L) != checkInstructions) lua_sethook(L, checkHook, checkMask, checkInstructions);
            return;
        }
        limit->exceeded = true;
    }
    // Also on a coroutine, or a thread that met the stop after the thread it came from.
    raiseAtEveryInstruction(L);
    lua_pushstring(L, stopMessage);
    lua_error(L);
}

int installLimit(lua_State* L) {
    auto* limit = static_cast<RunLimit*>(lua_newuserdata(L, sizeof(RunLimit)));
    *limit = RunLimit{lua_tonumber(L, 1), -1, 0, false};
    lua_rawsetp(L, LUA_REGISTRYINDEX, &limitKey);
    if (void** space = limitedStateExtraSpace(L)) *space = limit;
    return 0;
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
    ThreadWatch& watch = threadWatch();
    limit->start = runStart(watch);
    // The reading was made within the coarse tick it is kept for, which
    // came no later than the wall clock then. A failed one stops the run at
    // the first look.
    const double readAt = static_cast<double>(watch.readingTick) / nanosecondsPerSecond;
    limit->surelyWithinUntil = limit->start < 0 ? 0 : readAt + limit->seconds * surelyWithinShare;
    limit->exceeded = false;
    lua_sethook(L, checkHook, checkMask, checkInstructions);
}

int watchedPcall(lua_State* L, int nargs, int nresults) {
    ThreadWatch* watch = currentWatch;
    if (!watch) return lua_pcallk(L, nargs, nresults, 0, 0, nullptr);
    lua_State* outer = watch->running.load(std::memory_order_relaxed);
    watch->running.store(L, std::memory_order_relaxed);
    const int status = lua_pcallk(L, nargs, nresults, 0, 0, nullptr);
    watch->running.store(outer, std::memory_order_relaxed);
    return status;
}

void checkTimeLimit(lua_State* L) {
    RunLimit* limit = limitOf(L);
    if (!limit) return;
    if (!limit->exceeded) {
        if (withinLimit(*limit)) return;
        stopRun(L, *limit);
    }
    throw ScriptTimeout(limit->seconds);
}

void throwIfTimeLimitExceeded(lua_State* L) {
    if (timeLimitStopped(L)) throw ScriptTimeout(limitOf(L)->seconds);
}

int resumeWatched(lua_State* L, lua_State* co, int nargs) {
    RunLimit* limit = limitOf(L);
    if (limit && limit->exceeded) raiseAtEveryInstruction(co);
    ThreadWatch* watch = currentWatch;
    lua_State* resumer = watch ? watch->running.load(std::memory_order_relaxed) : nullptr;
    if (watch) watch->running.store(co, std::memory_order_relaxed);
    const int status = lua_resume(co, L, nargs);
    if (watch) watch->running.store(resumer, std::memory_order_relaxed);
    if (limit && limit->exceeded) raiseAtEveryInstruction(L);
    return status;
}

bool timeLimitStopped(lua_State* L) {
    const RunLimit* limit = limitOf(L);
    return limit && limit->exceeded;
}

void raiseIfStopped(lua_State* L) {
    if (!timeLimitStopped(L)) return;
    lua_pushstring(L, stopMessage);
    lua_error(L);
}
