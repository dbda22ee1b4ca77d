#pragma once
// Script output shares standard output with the deals of every thread. The
// scripts' print, io.write and the write method of io.stdout go through the
// print queue, so their text lands between deals, never inside one; writes
// to any other file are left to Lua.
#include <lua.hpp>

class DealPrintQueue;

// Replaces print, io.write and the files' write method in the state; call it
// in protected mode, after the standard libraries are open. The queue must
// outlive the state.
void registerScriptOutput(lua_State* L, DealPrintQueue& queue);
