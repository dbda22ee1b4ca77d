#pragma once
// The scripts' double-dummy questions:
//   tricks(player, strain [, commands])      total tricks of player's side
//   C.tricks, so that N:tricks("NT") works    (the same function)
//   cantake(n, player, strain [, commands])  whether the side takes n tricks
// The player is declarer: the opening lead comes from his left, and the
// commands play cards from that lead on, each by the player on turn.
//
// One solver per strain is made on the first question about the current
// deal and dropped by endDeal, which the worker calls after every deal.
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
    // Frees the solvers of the current deal.
    void endDeal();

    // The solver of this deal and strain at the position after the commands
    // (null: none), with the player's left-hand opponent on lead. Throws a
    // parser_error for a bad command.
    kestrin::InteractiveDDSolver& solverFor(int player, int trump, const char* commands);
    // Tricks of the player's side in the whole deal, those of the commands'
    // complete tricks included.
    int tricks(int player, int trump, const char* commands);
    bool canTake(lua_Integer n, int player, int trump, const char* commands);

    static int luaTricks(lua_State* L);
    static int luaCantake(lua_State* L);

private:
    // Seat 0-3 of argument arg, or a Lua argument error.
    int checkPlayer(lua_State* L, int arg) const;
    static int checkTrump(lua_State* L, int arg);
    // The deal now in the worker's hand objects (empty before the first deal).
    kestrin::Hands currentDeal() const;

    const Worker& worker;
    // Memory for one solver, kept across deals while the solver itself
    // lives for one deal only: a solver is megabytes, and memory given back
    // to the system costs a page fault per page when the next deal takes it.
    struct SolverRoom;
    // Ends a solver's life and leaves its memory to its room.
    struct SolverEnd {
        void operator()(kestrin::InteractiveDDSolver* solver) const;
    };
    std::unique_ptr<SolverRoom> rooms[kestrin::strainCount];
    std::unique_ptr<kestrin::InteractiveDDSolver, SolverEnd> solvers[kestrin::strainCount];
};
