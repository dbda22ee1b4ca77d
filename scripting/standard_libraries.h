#pragma once
// The standard Lua libraries as scripts get them: everything luaL_openlibs
// opens, with the few doors closed through which a script could corrupt the
// program instead of failing with a Lua error:
//   - chunks load as text only (load, loadstring, loadfile, dofile and the
//     Lua searcher of require): Lua 5.2 runs precompiled chunks unverified;
//   - debug.getregistry gives a read-only view: the registry holds the
//     metatables and references that the C code relies on;
//   - the debug library holds the functions of Lua 5.2's that a table
//     names, each as it is or behind its guard, and nothing else;
//   - the upvalues of C functions are out of reach of debug.getupvalue,
//     debug.setupvalue and debug.upvalueid: they hold raw pointers and
//     buffers, and their ids are addresses in the closure;
//   - debug.getlocal and debug.setlocal reach the locals, parameters and
//     varargs of Lua functions only, never a C function's stack slots nor
//     a Lua function's temporaries, which keep what earlier calls left, nor
//     a for loop's control slots, which the loop trusts to hold numbers;
//   - no function of a C function's frame: debug.getinfo leaves it out,
//     and a wrapper calls the library function it guards in its own call,
//     so that function is no frame (nor a hook's event) at all;
//   - debug.getinfo refuses an unknown option, '>' among them: Lua 5.2
//     would take the function from the top of a thread's stack;
//   - debug.setmetatable leaves full userdata alone: a card set given the
//     metatable of files would be written to as a file.
//   - os.setlocale only answers queries: the locale is the whole program's,
//     and other threads read and write numbers under it.
// A constraint's state closes more (openConstraintLibraries).
#include "scripting/lua_api.h"

// Raises Lua errors: call it in protected mode.
void openStandardLibraries(lua_State* L);

// Puts the scripts' debug library in place of the one that luaL_openlibs
// opened, as the global debug and in package.loaded; openStandardLibraries
// calls it. Raises Lua errors.
void openScriptDebugLibrary(lua_State* L);

// table[name] = a C closure of f whose upvalues are the old table[name], a
// library function without upvalues of its own, and the `extra` values on
// top of the stack, which it pops.
void wrapLibraryField(lua_State* L, int table, const char* name, lua_CFunction f, int extra);
// table[name], a wrapper that wrapLibraryField made, = a C closure of f with
// the same upvalues, so that f can call the wrapper's C function itself.
void rewrapLibraryField(lua_State* L, int table, const char* name, lua_CFunction f);
// table[name], a function, = the value on top of the stack, which it pops.
// Raises when table holds no function of that name, so that a library is
// only ever narrowed by what replaces its functions, never widened.
void replaceLibraryFunction(lua_State* L, int table, const char* name);

// For the wrappers of library functions: runs the C function in upvalue 1
// on the wrapper's arguments, as a plain C call inside the wrapper's own
// call, and returns its results.
int callWrappedFunction(lua_State* L);

// debug.setmetatable of every script, which refuses full userdata; a
// constraint's state wraps it again.
int setMetatableExceptUserdata(lua_State* L);
