// Once the time limit has stopped a run, the script's protected calls raise
// the stop again instead of answering false: a library function that makes
// such calls in a loop ends at once, rather than going through all of them.
#include <gtest/gtest.h>

#include <string>

#include "constraint_states.h"
#include "test_scale.h"

namespace {

using testing_support::LimitedState;

// Short, yet far longer than the clock's readings are apart.
constexpr double testLimit = 0.3;

// Each body makes one library call whose callbacks are protected calls of
// an endless function: the first runs until the stop, and without the
// stop raised again the millions after it would each fail at once and run
// many seconds together.
TEST(StoppedRunCalls, ProtectedCallsInLibraryLoopsRaiseTheStop) {
    const char* bodies[] = {
        "local function loop() while true do end end local t = {} for i = 1, 2e6 do t[i] = loop end "
        "table.sort(t, pcall)",
        "local function loop() while true do end end local t = {} for i = 1, 2e6 do t[i] = loop end "
        "table.sort(t, xpcall)",
        // Strings made callable.
        "getmetatable('').__call = function() while true do end end ('x'):rep(2e7):gsub('.', pcall)",
        "local co = coroutine.create(function() while true do end end) local t = {} "
        "for i = 1, 2e6 do t[i] = co end table.sort(t, coroutine.resume)",
    };
    const double bound = testLimit + testing_support::timeSlack(1.0);
    for (const char* body : bodies) {
        LimitedState state(testLimit);
        EXPECT_LT(testing_support::cpuSecondsUntilStopped(state, body), bound) << body;
    }
}

}  // namespace
