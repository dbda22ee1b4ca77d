/*
 * Builds the limited Lua states and the child-process runner that the scripting tests share.
 * LimitedState takes its state from newLimited, which pairs a memory-budgeted state with a time
 * limit and closes the state again if setting the limit throws. failureInChild forks, runs the
 * work under a kernel CPU limit and sends any failure text back through a pipe, while the parent
 * polls until the child ends or a wall-time deadline passes. cpuSecondsUntilStopped measures the
 * thread CPU time a constraint spends before its time limit raises ScriptTimeout.
 */
#include "constraint_states.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "kestrin/cpu_clock.h"
#include "scripting/filter.h"

namespace testing_support {

namespace {

// Interval between non-blocking waitpid polls: short, so a finished child is noticed soon, without
// spinning the parent.
constexpr std::chrono::milliseconds childPoll{10};
// Wall time after which a child that spends no CPU time, blocked for good,
// is killed: far more than its CPU time takes on a busy machine.
constexpr std::chrono::minutes blockedChild{5};

// In the child: the kernel ends it once it has spent cpuSeconds, without a core file.
void limitChildCpu(double cpuSeconds) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The soft limit is rounded up to whole seconds, so 0.3 becomes 1. Reaching it sends SIGXCPU,
    // and the hard limit one second later makes the kernel kill a child that survives that signal.
    const auto seconds = static_cast<rlim_t>(std::ceil(cpuSeconds));
    const rlimit cpu{seconds, seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
}

lua_State* newLimited(double seconds, std::size_t bytes) {
    lua_State* L = newLimitedLuaState(bytes);
    // A null state is reported as an allocation failure, as if operator new had failed.
    if (!L) throw std::bad_alloc();
    try {
        setTimeLimit(L, seconds);
    } catch (...) {
        closeLuaState(L);
        throw;
    }
    return L;
}

}  // namespace

LimitedState::LimitedState(double seconds, std::size_t bytes) : L(newLimited(seconds, bytes)) {}

LimitedState::~LimitedState() { closeLuaState(L); }

std::size_t LimitedState::heldBytes() const {
    // LUA_GCCOUNT gives whole kilobytes and LUA_GCCOUNTB the bytes beyond them, so 3 KB and 200
    // bytes give 3272.
    return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
}

std::string failureInChild(double cpuSeconds, const std::function<void()>& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        close(pipeEnds[0]);
        limitChildCpu(cpuSeconds);
        std::string failure;
        try {
            work();
        } catch (const std::exception& e) {
            failure = e.what();
            if (failure.empty()) failure = "an exception without a message";
        } catch (...) {
            failure = "an exception of an unknown type";
        }
        // When work returned, failure is empty and nothing reaches the pipe, so the parent reads
        // an empty string.
        const ssize_t written = write(pipeEnds[1], failure.data(), failure.size());
        // Nothing of the parent's (the test framework, leak checks) runs here.
        std::_Exit(written == static_cast<ssize_t>(failure.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    const auto deadline = std::chrono::steady_clock::now() + blockedChild;
    int status = 0;
    std::string failure;
    // Polling with WNOHANG rather than a blocking wait lets the parent enforce the wall-time
    // deadline on a child that blocks without spending CPU.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            failure = "blocked, without using its CPU time";
            break;
        }
        std::this_thread::sleep_for(childPoll);
    }
    // SIGXCPU comes at the soft CPU limit and SIGKILL at the hard one. A SIGKILL from the deadline
    // branch has already set its own message, which this keeps.
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL) && failure.empty())
        failure = "still running after " + std::to_string(cpuSeconds) + " s of CPU time";
    if (failure.empty()) {
        char buffer[512];
        ssize_t n = 0;
        while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) failure.append(buffer, static_cast<size_t>(n));
        // With no message, a death by another signal is named by that signal, and a nonzero exit,
        // which also covers a short write, becomes a generic failure.
        if (failure.empty() && WIFSIGNALED(status))
            failure = std::string("ended by signal: ") + strsignal(WTERMSIG(status));
        else if (failure.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            failure = "the child failed";
    }
    close(pipeEnds[0]);
    return failure;
}

long double cpuSecondsUntilStopped(LimitedState& state, const std::string& body) {
    loadFilterScript(state.L, body);
    // The limit restarts right before the clock is read, so both start together and the result is
    // the limit plus any overshoot.
    restartTimeLimit(state.L);
    const long double start = kestrin::threadCpuSeconds();
    EXPECT_THROW(callFilterOnHands(state.L, someDeal), ScriptTimeout) << body;
    return kestrin::threadCpuSeconds() - start;
}

}  // namespace testing_support
