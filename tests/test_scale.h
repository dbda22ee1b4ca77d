#pragma once
// Counts of randomized test cases scale with KESTRIN_TEST_SCALE (percent),
// which the sanitizer build lowers so its run stays short.
#include <algorithm>
#include <cstdlib>

namespace testing_support {

inline int scaled(int count) {
    const char* env = std::getenv("KESTRIN_TEST_SCALE");
    int percent = env ? std::atoi(env) : 100;
    if (percent <= 0) percent = 100;
    return std::max(1, count * percent / 100);
}

}  // namespace testing_support
