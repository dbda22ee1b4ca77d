#pragma once
// The Lua 5.2 C API as the scripting code sees it. Lua is built as C here, so
// its errors are longjmps: a C function called by Lua keeps no C++ object
// with a destructor alive across a call that can raise, and lets no C++
// exception out.
#include <lua.hpp>

#include <exception>

// Pushes a copy of text without raising, for a catch block that must not
// longjmp: when Lua runs out of memory, its own message is pushed instead.
void pushTextUnraised(lua_State* L, const char* text);

// Runs work, which may throw, and answers whether it returned. An exception
// leaves its what() text on the stack instead; the caller raises it with
// lua_error once the exception and work's frames are gone.
template <class Work>
bool runCaught(lua_State* L, Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        pushTextUnraised(L, error.what());
    } catch (...) {
        pushTextUnraised(L, "unexpected error");
    }
    return false;
}
