#pragma once
// The operator new of the test programs that link tests/test_allocation.cpp:
// it can be told to fail once, as a full memory would, for code whose
// allocations a test cannot reach otherwise, and it counts what each thread
// asks for, for tests of how much a piece of code copies.
#include <cstddef>

namespace testing_support {

// The next allocation through operator new on the calling thread throws
// std::bad_alloc; later ones succeed again.
void failNextAllocation();

// The bytes the calling thread has asked operator new for since it started
// (never lowered by a delete).
std::size_t allocatedBytes();

}  // namespace testing_support
