#pragma once
// Lua states whose memory comes out of a budget. A script that asks for more
// gets Lua's "not enough memory" error, instead of driving the machine into
// swap or the kernel's out-of-memory killer; a single absurd request (a
// string of many gigabytes) fails at once, without reaching the C allocator.
#include <cstddef>

#include "scripting/lua_api.h"
#include "scripting/script_stopped.h"

// Memory of one constraint's state: a constraint needs little, and the
// dealers of a calculation each have a state of their own.
constexpr std::size_t constraintMemoryBytes = std::size_t{256} << 20;

// What a call stopped by its state's memory budget throws; the text is Lua's
// message.
class ScriptOutOfMemory : public ScriptStopped {
public:
    using ScriptStopped::ScriptStopped;
};

// Like luaL_newstate (null when even the state cannot be allocated). All
// these states share one budget, a quarter of the physical memory.
lua_State* newBudgetedLuaState();

// Like luaL_newstate, with a budget of `bytes` for this state alone; used
// by one thread at a time. Close it with closeLuaState.
lua_State* newLimitedLuaState(std::size_t bytes);

// lua_close, which also frees the budget of a state from newLimitedLuaState.
void closeLuaState(lua_State* L);

// One pointer of a state from newLimitedLuaState, null until set, for data
// of the program's own about that state, found without a lookup in the
// registry (whose light-userdata keys cost more or less by chance of their
// addresses); null for other states.
void** limitedStateExtraSpace(lua_State* L);
