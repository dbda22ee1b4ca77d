#pragma once
// The dealer tests' operator new can be told to fail once, as a full memory
// would, for code whose allocations a test cannot reach otherwise.

namespace dealer_testing {

// The next allocation through operator new on the calling thread throws
// std::bad_alloc; later ones succeed again.
void failNextAllocation();

}  // namespace dealer_testing
