#pragma once
// The answers behind the scripts' double-dummy questions (their Lua side is
// the worker's):
//   tricks(player, strain [, commands])      total tricks of player's side
//   cantake(n, player, strain [, commands])  whether the side takes n tricks
// The player is declarer: the opening lead comes from his left, and the
// commands play cards from that lead on, each by the player on turn.
//
// One solver per strain is set up on the first question about a deal and
// retired by endDeal, which the worker calls after every deal.
#include <memory>
#include <string_view>

#include "kestrin/card.h"

namespace kestrin {
class InteractiveDDSolver;
}

class DoubleDummyFunctions {
public:
    DoubleDummyFunctions();
    ~DoubleDummyFunctions();
    DoubleDummyFunctions(const DoubleDummyFunctions&) = delete;
    DoubleDummyFunctions& operator=(const DoubleDummyFunctions&) = delete;

    // Retires the solvers of the current deal: the next question sets them
    // up afresh for its own deal.
    void endDeal();

    // Tricks of the player's side in the whole deal, those of the commands'
    // complete tricks included. A bad command throws a parser_error; so
    // does a zero byte anywhere in the commands (empty: none).
    int tricks(const kestrin::Hands& deal, int player, int trump, std::string_view commands);
    // Whether the side takes at least n tricks in the whole deal (n need not
    // be whole: at least 7.5 is at least 8; NaN is the caller's to refuse).
    bool canTake(const kestrin::Hands& deal, double n, int player, int trump, std::string_view commands);

private:
    // The solver of this deal and strain at the position after the commands
    // (null: none), with the player's left-hand opponent on lead.
    kestrin::InteractiveDDSolver& solverFor(const kestrin::Hands& deal, int player, int trump,
                                            std::string_view commands);

    // Solver objects are kept across deals, and only their state lives for
    // one deal: a solver is megabytes, and its tables would otherwise grow
    // from nothing (and fault their pages in) on every deal.
    std::unique_ptr<kestrin::InteractiveDDSolver> solvers[kestrin::strainCount];
    // Whether solvers[s] has been set up for the current deal.
    bool live[kestrin::strainCount] = {};
};
