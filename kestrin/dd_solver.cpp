#include "kestrin/dd_solver.h"

#include <cstring>

namespace kestrin {

// The in-class initialisers zero bestGroup and the prepared tables' row
// stamps (about 900 KB): clearBestGroups clears only the entries it logged,
// and a row is valid when its stamp equals the generation, so both must
// start at zero. That costs about 12 microseconds a solver, a thousandth of
// solving one full deal.
DDSolver::DDSolver() = default;
DDSolver::~DDSolver() = default;

void DDSolver::reset() { setPosition(hands.sideCards[0] | hands.sideCards[1]); }

void DDSolver::setPosition(CardSet cards) {
    clearTranspositionTables();
    remaining = cards;
    cardsLeft = static_cast<std::int8_t>(cardCount(cards));
    suitLengthKey = ::kestrin::suitLengthKey(remaining, hands.hands);
    clearBestGroups();
}

void DDSolver::setTrump(int strain) {
    if (strain == trump) return;
    reset();
    trump = strain;
}

void DDSolver::clearBestGroups() {
    // Only a search writes the table, through rememberBestGroup.
    if (bestGroupsLogged_ <= bestGroupLogSize) {
        std::uint16_t* flat = &bestGroup[0][0][0];
        for (int i = 0; i < bestGroupsLogged_; ++i) flat[bestGroupLog_[i]] = 0;
    } else {
        std::memset(bestGroup, 0, sizeof bestGroup);
    }
    bestGroupsLogged_ = 0;
}

void DDSolver::initTranspositionTables() {
    for (TranspositionTable& t : tables) t = TranspositionTable();
}

void DDSolver::clearTranspositionTables() {
    for (TranspositionTable& t : tables) t.clear();
}

void DDSolver::purgeTranspositionTables(std::int8_t bound) {
    for (TranspositionTable& t : tables) t.purge(bound);
}

}  // namespace kestrin
