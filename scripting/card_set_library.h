#pragma once
// The Lua card-set library: a full userdata holding one kestrin::CardSet with
// the registry metatable "C", and the global table C of functions that count,
// measure and combine card sets. The metatable's __index and __metatable are
// the table C, so N:hcp() is C.hcp(N) and getmetatable(N) == C.
#include "kestrin/card.h"
#include "scripting/lua_api.h"

// Registry name of the card-set metatable.
constexpr const char* cardSetMetatableName = "C";

// Registers the metatable "C" (reusing an existing one) and sets the global C;
// leaves the stack as it was.
void registerCardSetLibrary(lua_State* L);

// Pushes a new, empty card-set userdata and returns its block for the caller
// to fill. Its metatable is the registry's "C" (none before registration).
kestrin::CardSet* pushCardSet(lua_State* L);
// For pushing many sets with one lookup of the metatable: pushes it (nil
// before registration) and returns its index, for pushCardSetWith.
int pushCardSetMetatable(lua_State* L);
kestrin::CardSet* pushCardSetWith(lua_State* L, int metatable);

// The card set at stack index arg, or a Lua argument error
// "C expected, got <type>". Only a full userdata of one card set whose
// metatable is the registered one passes.
kestrin::CardSet* checkCardSet(lua_State* L, int arg);

// Spades and hearts 2-4 cards, diamonds and clubs 2-5, not two doubletons.
bool isBalanced(const kestrin::CardSet& set);
// Spades and hearts 2-5 cards, diamonds and clubs 2-6.
bool isSemiBalanced(const kestrin::CardSet& set);
