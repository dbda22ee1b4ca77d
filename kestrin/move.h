#pragma once
// Move groups: a run of one player's cards in a suit with no card of another
// player between them, represented by its lowest card (the card played).
#include <cstdint>

namespace kestrin {

// A move of a root move list, valued by the solver operations.
struct Move {
    std::uint16_t card;   // rank bit of the lowest card of the group
    std::uint16_t group;  // rank mask of all cards of the group
    std::uint8_t suit;
    std::int32_t value;   // tricks, or 1 / 0 for make / fail
};

// A move of the search nodes' local lists.
struct SearchMove {
    std::uint16_t card;
    std::uint16_t group;
    std::uint8_t suit;
};

// A player never has more than this many groups (one per card at most).
constexpr int maxMoves = 13;

// The estimators' list of the moves of the hand on play.
struct RootMoveList {
    Move moves[maxMoves];
    Move* end = moves;

    Move* begin() { return moves; }
    std::size_t size() const { return static_cast<std::size_t>(end - moves); }
    bool empty() const { return end == moves; }
    void clear() { end = moves; }
};

}  // namespace kestrin
