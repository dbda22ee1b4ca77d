#include "dealer/script_sources.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <lua.hpp>

namespace {

// Lua's allocator, leaving errno changed after every call as a C library may
// on any call: a message must name the reason the read failed with.
void* allocatorThatTouchesErrno(void*, void* block, std::size_t, std::size_t size) {
    errno = EILSEQ;
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, size);
}

TEST(ScriptSources, AFailedReadNamesItsOwnReason) {
    lua_State* L = lua_newstate(allocatorThatTouchesErrno, nullptr);
    ASSERT_NE(L, nullptr);
    ScriptSources sources({"/"});
    EXPECT_EQ(sources.load(L, 0), LUA_ERRFILE);
    EXPECT_STREQ(lua_tostring(L, -1), "cannot read /: Is a directory");
    lua_close(L);
}

}  // namespace
