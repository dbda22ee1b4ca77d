#pragma once
// A C function for the tests of the program's calls into scripts: what the
// C frames beneath the calling script keep on their stacks. The program's
// own frames keep no address (a light userdata) nor the card sets'
// metatable there while a script runs.
#include <lua.hpp>

#include "scripting/card_set_library.h"

namespace testing_support {

// Returns "" or, for each such slot of a C frame of the running thread, a
// line naming its level and index.
inline int programValuesInCFrames(lua_State* L) {
    luaL_getmetatable(L, cardSetMetatableName);
    const int metatable = lua_gettop(L);
    lua_pushliteral(L, "");
    lua_Debug ar;
    for (int level = 1; lua_getstack(L, level, &ar); ++level) {
        if (!lua_getinfo(L, "S", &ar) || ar.what[0] != 'C') continue;
        for (int index = 1; lua_getlocal(L, &ar, index); ++index) {
            if (lua_islightuserdata(L, -1) || lua_rawequal(L, -1, metatable)) {
                lua_pushfstring(L, "level %d, slot %d: %s\n", level, index, luaL_typename(L, -1));
                lua_replace(L, -2);
                lua_concat(L, 2);
            } else {
                lua_pop(L, 1);
            }
        }
    }
    return 1;
}

}  // namespace testing_support
