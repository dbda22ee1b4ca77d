#pragma once
// What the scripting tests share: a deal to call constraints on, a
// constraint's Lua state under its limits, and a way to run what might
// never end.
#include <cstddef>
#include <functional>
#include <string>

#include "kestrin/card.h"
#include "scripting/lua_memory.h"
#include "scripting/script_time_limit.h"
#include "test_scale.h"

namespace testing_support {

// A part deal: North AKQ.JT9.876.5432, East J..., South .AK.A.A, West T.Q..
inline const kestrin::Hands someDeal{{0x1c0003800070000fULL, 0x0200000000000000ULL, 0x0000180010001000ULL,
                                      0x0100040000000000ULL}};

// A Lua state as the dealers make one: its own memory budget and a CPU-time
// limit, whose first run starts here; a generous one unless the test is
// about the limit.
class LimitedState {
public:
    explicit LimitedState(double seconds = generousLimitSeconds, std::size_t bytes = constraintMemoryBytes);
    ~LimitedState();
    LimitedState(const LimitedState&) = delete;
    LimitedState& operator=(const LimitedState&) = delete;

    // The memory Lua counts as in use.
    std::size_t heldBytes() const;

    lua_State* const L;
};

// Loads body as the constraint of state, starts a new run and calls it
// once, expecting the limit to stop it: the CPU time this thread spent in
// the call.
long double cpuSecondsUntilStopped(LimitedState& state, const std::string& body);

// Runs work in a child process, which the kernel stops once it has spent
// `cpuSeconds` of CPU time (rounded up to whole seconds), however busy the
// machine: "" when work returned, else what went wrong (the message of an
// exception that work threw, the signal that ended the child, or that it
// did not end).
std::string failureInChild(double cpuSeconds, const std::function<void()>& work);

}  // namespace testing_support
