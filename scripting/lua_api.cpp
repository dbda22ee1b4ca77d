/*
 * Copies a C string onto the Lua stack inside a protected call, so a memory error cannot longjmp
 * past the caller.
 */
#include "scripting/lua_api.h"

namespace {

int pushText(lua_State* L) {
    lua_pushstring(L, static_cast<const char*>(lua_touserdata(L, 1)));
    return 1;
}

}  // namespace

void pushTextUnraised(lua_State* L, const char* text) {
    lua_pushcfunction(L, pushText);
    lua_pushlightuserdata(L, const_cast<char*>(text));
    // The status is ignored: either way one value is left, the copy or Lua's error message.
    lua_pcall(L, 1, 1, 0);
}
