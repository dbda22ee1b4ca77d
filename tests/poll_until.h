#pragma once
// Waits for a condition outside an event loop by asking it again and again,
// with a deadline: on a busy machine no fixed pause is long enough, and a
// wait that reaches its deadline has found a fault.
#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// The deadline of every wait for something that is to come: far beyond any
// wait that succeeds at all, also sanitized on a loaded machine, so that only
// a wait that has found a fault reaches it.
constexpr std::chrono::seconds faultDeadline{30};

// Asks condition() every pause until it holds; false when the deadline
// passed first.
inline bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline,
                      std::chrono::milliseconds pause) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace testing_support
