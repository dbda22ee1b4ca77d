#pragma once
// The standard Lua libraries as scripts get them: everything luaL_openlibs
// opens, with the few doors closed through which a script could corrupt the
// program instead of failing with a Lua error:
//   - chunks load as text only (load, loadstring, loadfile, dofile and the
//     Lua searcher of require): Lua 5.2 runs precompiled chunks unverified;
//   - debug.getregistry gives a read-only view: the registry holds the
//     metatables and references that the C code relies on;
//   - the upvalues and stack slots of C functions are out of reach of
//     debug.getupvalue, debug.setupvalue and debug.setlocal: they hold raw
//     pointers and buffers;
//   - debug.setmetatable leaves full userdata alone: a card set given the
//     metatable of files would be written to as a file.
//   - os.setlocale only answers queries: the locale is the whole program's,
//     and other threads read and write numbers under it.
// A constraint's state closes more (openConstraintLibraries).
#include "scripting/lua_api.h"

// Raises Lua errors: call it in protected mode.
void openStandardLibraries(lua_State* L);

// table[name] = a C closure of f whose upvalues are the old table[name] and
// the `extra` values on top of the stack, which it pops.
void wrapLibraryField(lua_State* L, int table, const char* name, lua_CFunction f, int extra);

// For the wrappers of library functions: calls upvalue 1 with the arguments
// and returns all its results.
int callWrappedFunction(lua_State* L);

// The debug functions' optional first argument: sets target to that thread,
// or to L when there is none, and returns how many arguments it took (0 or 1).
int threadArgument(lua_State* L, lua_State*& target);
