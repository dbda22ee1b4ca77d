#pragma once
// The libraries of a constraint's state: the standard ones as scripts get
// them (openStandardLibraries), with the doors closed through which a
// constraint could run code that its time limit (script_time_limit.h) never
// stops. A constraint needs none of them.
//   - debug.sethook raises: a state has one hook per thread, and a
//     constraint's is its time limit's.
//   - No finalizers, which Lua runs with hooks off (in a call, in a
//     collection that any allocation may start, at lua_close):
//     setmetatable and debug.setmetatable refuse a metatable with a __gc
//     field, and the metatables of the libraries' own objects (files, card
//     sets, the table of loaded C libraries) are out of reach, so no script
//     gives them a finalizer of its own: debug.getregistry raises,
//     debug.getmetatable answers as getmetatable does, and a file's methods
//     are a table of their own rather than its metatable.
//   - xpcall calls no message handler once the run is stopped: Lua calls it
//     with hooks off for the error that the limit's hook raises.
//   - coroutine.resume and coroutine.wrap keep the limit on the coroutine
//     that runs.
//   - No native code: package.loadlib raises, and require finds Lua modules
//     only.
#include "scripting/lua_api.h"

// Raises Lua errors: call it in protected mode.
void openConstraintLibraries(lua_State* L);
