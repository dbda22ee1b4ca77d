// A Lua C module for the tests, `require "c_frame_probe"`: a function that
// tells what the C frames beneath the calling script keep (c_frame_slots.h).
// A script file can load it at its first line, so it looks beneath the
// script files' runs and the binding of the hands too, which come before a
// test could register a function in the state.
#include "c_frame_slots.h"

extern "C" int luaopen_c_frame_probe(lua_State* L) {
    lua_pushcfunction(L, testing_support::programValuesInCFrames);
    return 1;
}
