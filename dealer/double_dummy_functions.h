#pragma once
// The scripts' double-dummy questions:
//   tricks(player, strain [, commands])      total tricks of player's side
//   C.tricks, so that N:tricks("NT") works    (the same function)
//   cantake(n, player, strain [, commands])  whether the side takes n tricks
// The player is declarer: the opening lead comes from his left, and the
// commands play cards from that lead on, each by the player on turn.
//
// One solver per strain is set up on the first question about the current
// deal and retired by endDeal, which the worker calls after every deal.
#include <lua.hpp>

#include <cstdint>
#include <memory>

#include "kestrin/card.h"

namespace kestrin {
class InteractiveDDSolver;
}

class Worker;

class DoubleDummyFunctions {
public:
    explicit DoubleDummyFunctions(const Worker& worker);
    ~DoubleDummyFunctions();
    DoubleDummyFunctions(const DoubleDummyFunctions&) = delete;
    DoubleDummyFunctions& operator=(const DoubleDummyFunctions&) = delete;

    // Globals tricks and cantake, and C.tricks; C must exist already.
    void registerFunctions(lua_State* L);
    // Retires the solvers of the current deal: the next question sets them
    // up afresh for its own deal.
    void endDeal();

    // The solver of this deal and strain at the position after the commands
    // (null: none), with the player's left-hand opponent on lead. Throws a
    // parser_error for a bad command.
    kestrin::InteractiveDDSolver& solverFor(int player, int trump, const char* commands);
    // Tricks of the player's side in the whole deal, those of the commands'
    // complete tricks included.
    int tricks(int player, int trump, const char* commands);
    // Whether the side takes at least n tricks in the whole deal (n need not
    // be whole: at least 7.5 is at least 8).
    bool canTake(lua_Number n, int player, int trump, const char* commands);

    static int luaTricks(lua_State* L);
    static int luaCantake(lua_State* L);

private:
    // Seat 0-3 of argument arg, or a Lua argument error.
    int checkPlayer(lua_State* L, int arg) const;
    static int checkTrump(lua_State* L, int arg);
    // The deal now in the worker's hand objects (empty before the first deal).
    kestrin::Hands currentDeal() const;

    const Worker& worker;
    // Solver objects are kept across deals, and only their state lives for
    // one deal: a solver is megabytes, and its tables would otherwise grow
    // from nothing (and fault their pages in) on every deal.
    std::unique_ptr<kestrin::InteractiveDDSolver> solvers[kestrin::strainCount];
    // Whether solvers[s] has been set up for the current deal.
    bool live[kestrin::strainCount] = {};
};
