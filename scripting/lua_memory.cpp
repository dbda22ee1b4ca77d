#include "scripting/lua_memory.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Used when the system does not say how much memory it has.
constexpr std::size_t fallbackBudget = std::size_t{4} << 30;

std::size_t physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 4 * fallbackBudget;
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

// Shared by the states of many threads.
struct SharedBudget {
    std::atomic<std::size_t> used{0};
    // The rest is left to the solvers, the other programs and the system.
    const std::size_t limit = physicalMemory() / 4;

    bool take(std::size_t bytes) {
        if (bytes > limit) return false;
        if (used.fetch_add(bytes) + bytes <= limit) return true;
        used.fetch_sub(bytes);
        return false;
    }
    void give(std::size_t bytes) { used.fetch_sub(bytes); }
};

// One state's own: no atomics on the constraint's every allocation.
struct OwnBudget {
    std::size_t used = 0;
    std::size_t limit;
    void* extraSpace = nullptr;

    bool take(std::size_t bytes) {
        if (bytes > limit - used) return false;
        used += bytes;
        return true;
    }
    void give(std::size_t bytes) { used -= bytes; }
};

SharedBudget& sharedBudget() {
    static SharedBudget shared;
    return shared;
}

// Lua's allocation function; for a new block (ptr null) osize is a type tag,
// not a size.
template <class Budget>
void* budgetedAlloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
    auto& b = *static_cast<Budget*>(ud);
    const std::size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        b.give(old);
        return nullptr;
    }
    if (nsize > old) {
        if (!b.take(nsize - old)) return nullptr;
        void* block = std::realloc(ptr, nsize);
        if (!block) b.give(nsize - old);
        return block;
    }
    void* block = std::realloc(ptr, nsize);
    if (block) b.give(old - nsize);
    return block;
}

// As luaL_newstate's: an error outside any protected call cannot be
// recovered from; say what it was before the program aborts.
int panic(lua_State* L) {
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
    return 0;
}

}  // namespace

lua_State* newBudgetedLuaState() {
    lua_State* L = lua_newstate(budgetedAlloc<SharedBudget>, &sharedBudget());
    if (L) lua_atpanic(L, panic);
    return L;
}

lua_State* newLimitedLuaState(std::size_t bytes) {
    auto* budget = new (std::nothrow) OwnBudget{0, bytes, nullptr};
    if (!budget) return nullptr;
    lua_State* L = lua_newstate(budgetedAlloc<OwnBudget>, budget);
    if (!L) {
        delete budget;
        return nullptr;
    }
    lua_atpanic(L, panic);
    return L;
}

void closeLuaState(lua_State* L) {
    void* ud = nullptr;
    const lua_Alloc alloc = lua_getallocf(L, &ud);
    lua_close(L);
    if (alloc == budgetedAlloc<OwnBudget>) delete static_cast<OwnBudget*>(ud);
}

void** limitedStateExtraSpace(lua_State* L) {
    void* ud = nullptr;
    if (lua_getallocf(L, &ud) != budgetedAlloc<OwnBudget>) return nullptr;
    return &static_cast<OwnBudget*>(ud)->extraSpace;
}
