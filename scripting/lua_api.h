#pragma once
// The Lua 5.2 C API as the scripting code sees it. Lua is built as C here, so
// its errors are longjmps: a C function called by Lua keeps no C++ object
// with a destructor alive across a call that can raise, and lets no C++
// exception out.
#include <lua.hpp>
