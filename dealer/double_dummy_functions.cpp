#include "dealer/double_dummy_functions.h"

#include <cmath>
#include <cstdint>

#include "kestrin/interactive_solver.h"

using kestrin::InteractiveDDSolver;

DoubleDummyFunctions::DoubleDummyFunctions() = default;

DoubleDummyFunctions::~DoubleDummyFunctions() = default;

void DoubleDummyFunctions::endDeal() {
    for (bool& l : live) l = false;
}

InteractiveDDSolver& DoubleDummyFunctions::solverFor(const kestrin::Hands& deal, int player, int trump,
                                                     std::string_view commands) {
    // Questions asked before the first deal (at the top of a script, in conf)
    // set up solvers that must not answer for a real deal.
    const InteractiveDDSolver* sibling = nullptr;
    for (int s = 0; s < kestrin::strainCount && !sibling; ++s)
        if (live[s]) sibling = solvers[s].get();
    if (sibling) {
        for (int seat = 0; seat < kestrin::playerCount; ++seat) {
            if (sibling->hands.hands[seat] != deal[seat]) {
                endDeal();
                sibling = nullptr;
                break;
            }
        }
    }
    const int leader = kestrin::nextPlayer(player);
    auto& slot = solvers[trump];
    if (live[trump]) {
        slot->undoCards(kestrin::packSize);
        slot->leader = leader;
    } else {
        if (!slot) slot = std::make_unique<InteractiveDDSolver>();
        if (sibling) {
            // The prepared tables do not depend on the trump.
            slot->hands = sibling->hands;
        } else {
            slot->hands.hands = deal;
            slot->hands.prepare();
        }
        slot->leader = leader;
        slot->trump = trump;
        // Clears the tables, the remembered groups and the history.
        slot->reset();
        live[trump] = true;
    }
    if (!commands.empty()) slot->executeCommands(commands, false);
    return *slot;
}

int DoubleDummyFunctions::tricks(const kestrin::Hands& deal, int player, int trump,
                                 std::string_view commands) {
    InteractiveDDSolver& solver = solverFor(deal, player, trump, commands);
    const int left = solver.tricksLeft();
    int result = solver.tricks();
    if ((solver.whoseTurn() ^ player) & 1) result = left - result;  // opponents on play
    std::uint8_t won[kestrin::playerCount];
    solver.tricksTaken(won);
    return result + won[player] + won[kestrin::partnerOf(player)];
}

bool DoubleDummyFunctions::canTake(const kestrin::Hands& deal, double n, int player, int trump,
                                   std::string_view commands) {
    InteractiveDDSolver& solver = solverFor(deal, player, trump, commands);
    std::uint8_t won[kestrin::playerCount];
    solver.tricksTaken(won);
    // Compared as a number, never converted first: a huge target must not
    // wrap into a small one.
    const double need = n - won[player] - won[kestrin::partnerOf(player)];
    const int left = solver.tricksLeft();
    if (need <= 0) return true;
    if (need > left) return false;
    // Tricks come whole: taking at least 7.5 tricks is taking at least 8.
    const auto target = static_cast<std::int8_t>(std::ceil(need));
    if (!((solver.whoseTurn() ^ player) & 1)) return solver.canTake(target);
    // The opponents on play cannot take more than left - target tricks.
    return !solver.canTake(static_cast<std::int8_t>(left + 1 - target));
}
