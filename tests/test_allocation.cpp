// Replaces the global operator new and delete of the test program with plain
// malloc and free, lets a test make one allocation fail and counts the bytes
// each thread asks for. Each plain and nothrow form is replaced with its
// delete, arrays and sized deletes too, so that memory is always freed by the
// family that gave it (the sanitizers check that). The aligned forms stay the
// library's, new and delete alike: no test needs one to fail or counted.
#include "test_allocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool failNext = false;
thread_local std::size_t asked = 0;

void* allocate(std::size_t size) {
    asked += size;
    if (failNext) {
        failNext = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void testing_support::failNextAllocation() { failNext = true; }

std::size_t testing_support::allocatedBytes() { return asked; }

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
