#pragma once
// A deal constraint: the body of a Lua function filter(N, E, S, W) compiled
// into a Lua state and called on deals. Its answer is the deal's weight:
// true 1, false 0, a finite number (or numeric string) its value, anything
// else 0. Lua failures become exceptions carrying Lua's message.
#include <string>

#include "kestrin/card.h"
#include "scripting/lua_api.h"

// Opens the constraint libraries and the card-set library in a fresh state,
// then compiles body as filter. Throws std::invalid_argument when it does not
// compile or its chunk fails, ScriptTimeout when the state's time limit
// stopped the chunk.
void loadFilterScript(lua_State* L, const std::string& body);

// Defines the global filter from body, which starts on the wrapper's first
// line and is closed on its last, so Lua's line numbers are those of the
// body; a body ending in a comment is closed on a line of its own. Throws
// std::invalid_argument, also for a body holding a zero byte.
void compileFilter(lua_State* L, const std::string& body);

// Calls filter on the four hands; throws std::runtime_error on a Lua error
// and on an answer that is not a finite number (inf, -inf, nan: no sum of
// weights could hold it), ScriptTimeout when the state's time limit stopped
// the call or has passed by its end, ScriptOutOfMemory when the state's
// memory ran out. The stack is empty afterwards, also when it throws.
double callFilter(lua_State* L, const kestrin::CardSet* north, const kestrin::CardSet* east,
                  const kestrin::CardSet* south, const kestrin::CardSet* west);
double callFilterOnHands(lua_State* L, const kestrin::Hands& hands);

// The string or number on top of the stack as text (numbers as Lua writes
// them, zero bytes as \0, a long string cut to kestrin::messageTextBytes),
// without any call that allocates Lua memory; empty for other values.
std::string errorValueText(lua_State* L);

// Throw std::runtime_error / std::invalid_argument with the message on top of
// the stack, after popping it. An error value that is neither a string nor a
// number is described by its type.
[[noreturn]] void throwLuaRuntimeError(lua_State* L);
[[noreturn]] void throwLuaCompileError(lua_State* L);
