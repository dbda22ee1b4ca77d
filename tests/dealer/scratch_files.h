#pragma once
// Scratch files of the dealer tests. Several checkouts may run these tests on
// one machine at once, so every name carries the process id.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace dealer_testing {

inline std::string scratchPath(const std::string& name) {
    return ::testing::TempDir() + "dealer_test_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace dealer_testing
