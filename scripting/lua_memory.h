#pragma once
// Lua states whose memory comes out of one budget for the whole process, a
// quarter of the physical memory. A script that asks for more gets Lua's
// "not enough memory" error, instead of driving the machine into swap or the
// kernel's out-of-memory killer; a single absurd request (a string of many
// gigabytes) fails at once, without reaching the C allocator.
#include "scripting/lua_api.h"

// Like luaL_newstate (null when even the state cannot be allocated).
lua_State* newBudgetedLuaState();
