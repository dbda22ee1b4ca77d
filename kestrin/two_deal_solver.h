#pragma once
// Values moves on two deals at once.
//
// The two solvers agree in the trump, the cards already played and the hands
// of North and South; they differ in how the remaining cards are split between
// East and West. Every card is played in both deals: North and South play the
// same card, East and West only cards the player holds in both deals, and every
// other line of East-West play is covered by the double-dummy value of each
// deal alone. North-South reach a target only when both deals give it to them,
// East-West as soon as one deal does.
//
// Trick counts are the remaining tricks (the trick in progress counted whole)
// of the named player's side. A search value v for target T is >= T exactly
// when that side reaches T, and is then a lower bound, otherwise an upper one.
#include <cstdint>
#include <unordered_map>

#include "kestrin/card.h"
#include "kestrin/move.h"
#include "kestrin/trick.h"

namespace kestrin {
class DDSolver;
}

class TwoDealSolver {
public:
    // Bounds of the two-deal value for the side on lead at a trick start.
    struct Bounds {
        std::int8_t lower;
        std::int8_t upper;
    };
    // Mixes the card set so that the unordered map's prime buckets spread well.
    struct CardSetHash {
        std::size_t operator()(kestrin::CardSet set) const {
            std::uint64_t x = set * 0x9e3779b97f4a7c15ULL;
            return static_cast<std::size_t>(x ^ (x >> 29));
        }
    };
    // Keyed by the remaining cards (the same in both deals).
    using BoundTable = std::unordered_map<kestrin::CardSet, Bounds, CardSetHash>;

    TwoDealSolver(kestrin::DDSolver* first, kestrin::DDSolver* second);
    TwoDealSolver(const TwoDealSolver&) = delete;
    TwoDealSolver& operator=(const TwoDealSolver&) = delete;

    // Search value from a trick start.
    std::int8_t searchFromLead(std::int8_t target, int player);
    // Search value at any point of a trick (the trick is not read at a lead).
    std::int8_t search(std::int8_t target, int player, const kestrin::Trick* trick);
    // Two-deal tricks of the player's side.
    std::int8_t maxTricks(int player, const kestrin::Trick* trick);
    // Every move gets the two-deal tricks of the mover's side after it; returns
    // the first move with the largest value (first when the list is empty).
    kestrin::Move* tricksForMoves(int player, const kestrin::Trick* trick, kestrin::Move* first,
                                  kestrin::Move* last);
    // Every move gets a bounded trick count against the target; returns the
    // first move with the largest value, with stopAtFirst the first one above it.
    kestrin::Move* movesAgainstTarget(std::int8_t target, int player, const kestrin::Trick* trick,
                                      kestrin::Move* first, kestrin::Move* last, bool stopAtFirst);
    // 1 for a move after which the mover's side reaches the target, else 0.
    kestrin::Move* winLoseForMoves(std::int8_t target, int player, const kestrin::Trick* trick,
                                   kestrin::Move* first, kestrin::Move* last);

    // Bound table of a player on lead (for inspection).
    const BoundTable& boundTable(int player) const { return tables[player]; }

private:
    template <int t> std::int8_t searchLead(std::int8_t target, int player);
    template <int t> std::int8_t searchSecond(std::int8_t target, int player, const kestrin::Trick* trick);
    template <int t> std::int8_t searchThird(std::int8_t target, int player, const kestrin::Trick* trick);
    template <int t> std::int8_t searchFourth(std::int8_t target, int player, const kestrin::Trick* trick);

    template <int t, kestrin::Seat Hand>
    std::int8_t searchFollow(std::int8_t target, int player, const kestrin::Trick* trick);
    template <int t, kestrin::Seat Hand>
    std::int8_t singleInTrick(kestrin::DDSolver& solver, std::int8_t target, int player,
                              const kestrin::Trick* trick);
    int eastWestLeads(int player, kestrin::SearchMove* moves) const;
    int eastWestFollows(int player, const kestrin::Trick& trick, kestrin::SearchMove* moves) const;

    Bounds& bounds(int player);
    void play(int player, int suit, std::uint16_t rank);
    void undo(int player, int suit, std::uint16_t rank);

    kestrin::DDSolver* first;
    kestrin::DDSolver* second;
    BoundTable tables[kestrin::playerCount];
};
