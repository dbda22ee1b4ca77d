#pragma once
// The double-dummy solver: one prepared deal, the current position (cards
// not yet played), the trump strain, the search's memory and the weight the
// dealer gave the deal.
//
// Values: a trick count is the number of remaining tricks (the trick in
// progress counted whole) that the side of the named player takes. A search
// for a target T returns v with v >= T exactly when that side reaches T
// (then v is a lower bound), otherwise v < T is an upper bound.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "kestrin/card.h"
#include "kestrin/move.h"
#include "kestrin/move_groups.h"
#include "kestrin/prepared_hands.h"
#include "kestrin/transposition_table.h"
#include "kestrin/trick.h"

namespace kestrin {

constexpr int trumpUnset = 5;

class DDSolver {
public:
    PreparedHands hands;
    TranspositionTable tables[playerCount];  // by player on lead at a trick start
    CardSet remaining = 0;                   // cards not yet played, all hands
    std::uint64_t suitLengthKey = 0;         // remaining cards per player and suit, 4 bits each
    std::int8_t cardsLeft = 0;
    int trump = trumpUnset;                  // 0-3 a suit, 4 no trump, 5 unset
    // Extended precision, as the dealer gives it: a history weight times a
    // constraint's value may pass the largest double or fall below the
    // smallest.
    long double weight = 1.0L;
    // Search nodes entered since construction: a signature of the search
    // that changes only when the search itself changes.
    std::uint64_t nodes = 0;

    DDSolver();
    // A solver filled by a dealer: `dealer.deal(*this)` fills the deal and the
    // position and returns the deal's weight.
    template <class Dealer,
              class = decltype(static_cast<long double>(std::declval<Dealer&>().deal(std::declval<DDSolver&>())))>
    explicit DDSolver(Dealer& dealer) {
        weight = dealer.deal(*this);
    }
    DDSolver(const DDSolver&) = delete;
    DDSolver& operator=(const DDSolver&) = delete;
    virtual ~DDSolver();
    // The whole deal becomes the position again.
    virtual void reset();

    // Position and trump. setPosition clears the tables and best groups.
    void setPosition(CardSet cards);
    void setTrump(int strain);

    // Derived quantities of the position.
    int cardsInTrick() const { return (-cardsLeft) & 3; }
    int tricksLeft() const { return (cardsLeft + 3) >> 2; }

    // Play arithmetic of one card of player p (and its inverse).
    void playCard(int player, int suit, std::uint16_t rank) {
        remaining ^= suitSet(suit, rank);
        suitLengthKey -= std::uint64_t{1} << suitLengthShift(player, suit);
        --cardsLeft;
    }
    void undoCard(int player, int suit, std::uint16_t rank) {
        remaining ^= suitSet(suit, rank);
        suitLengthKey += std::uint64_t{1} << suitLengthShift(player, suit);
        ++cardsLeft;
    }

    // Holder of a card of the deal: North, else South when it is North's
    // side's, else East, else West.
    int holderOf(int suit, std::uint16_t rank) const {
        const CardSet c = suitSet(suit, rank);
        if (hands.hands[North] & c) return North;
        if (hands.sideCards[North] & c) return South;
        if (hands.hands[East] & c) return East;
        return West;
    }
    // The player whose card wins the trick so far.
    int trickWinner(const Trick& trick) const { return holderOf(trick.winningSuit, trick.best); }

    // ---- Solver operations -------------------------------------------------
    std::int8_t searchFromLead(std::int8_t target, int leader, CardSet* relevant);
    std::int8_t search(int cardsInTrick, std::int8_t target, int player, CardSet* relevant, const Trick* trick);
    bool canTake(std::int8_t target, int player, const Trick* trick);
    std::int8_t nullWindowSearch(std::int8_t target, int player, const Trick* trick);
    std::int8_t maxTricks(int player, const Trick* trick, std::int8_t guess = -1);
    Move* tricksForMoves(int player, const Trick* trick, Move* first, Move* last);
    Move* movesAgainstTarget(std::int8_t target, int player, const Trick* trick, Move* first, Move* last,
                             bool stopAtFirst);
    Move* winLoseForMoves(std::int8_t target, int player, const Trick* trick, Move* first, Move* last);

    // Tricks by strain: at a trick start byte d of out[s] is declarer d's
    // side's tricks with (d + 1) & 3 on lead (result true); within a trick
    // out[s] is the tricks of the side to play (false). Leaves this solver
    // untouched.
    bool tricksTable(std::uint32_t out[strainCount], int player, const Card* trickCards) const;
    // The cards of every group with which the player takes the most tricks.
    CardSet movesWithTricks(int player, const Trick* trick);

    // Groups of the playable cards (restricted to remaining) into list, suit
    // order trump first then cyclically (clubs first in no trump).
    template <int Strain>
    void buildSuitMoves(RootMoveList& list, CardSet& playable, const CardSet& others) const;

    // ---- Transposition tables ---------------------------------------------
    void initTranspositionTables();
    void clearTranspositionTables();
    void purgeTranspositionTables(std::int8_t bound);

    // ---- Search nodes (per strain) ----------------------------------------
    template <int Strain>
    std::int8_t searchInTrick(int cardsInTrick, std::int8_t target, int player, CardSet* relevant,
                              const Trick* trick);
    template <int Strain>
    std::int8_t searchLead(std::int8_t target, int leader, CardSet* relevant);
    template <int Strain>
    std::int8_t searchSecond(std::int8_t target, int player, CardSet* relevant, const Trick* trick);
    template <int Strain>
    std::int8_t searchThird(std::int8_t target, int player, CardSet* relevant, const Trick* trick);
    template <int Strain>
    std::int8_t searchFourth(std::int8_t target, int player, CardSet* relevant, const Trick* trick);
    // Last-trick rule on clubs alone.
    bool topCardWinsLastTrick(int player, std::uint16_t* relevantClubs) const;

    // The group that last cut off when the leader led from this holding.
    std::uint16_t rememberedGroup(int leader, int suit, std::uint16_t holding) const {
        return bestGroup[leader][suit][holding];
    }
    // Records the group that cut off at a lead, logged for clearBestGroups.
    void rememberBestGroup(int leader, int suit, std::uint16_t holding, std::uint16_t group) {
        bestGroup[leader][suit][holding] = group;
        if (bestGroupsLogged_ > bestGroupLogSize) return;  // overflowed: all are cleared
        if (bestGroupsLogged_ < bestGroupLogSize)
            bestGroupLog_[bestGroupsLogged_] = static_cast<std::uint32_t>(
                (leader * suitCount + suit) * PreparedHands::holdings + holding);
        ++bestGroupsLogged_;
    }

private:
    // By player on lead, suit and that suit's remaining cards in normal form:
    // the group that last cut off there; 0 = none. Written only through
    // rememberBestGroup, which logs the entry for clearBestGroups.
    std::uint16_t bestGroup[playerCount][suitCount][PreparedHands::holdings] = {};
    // The second and third hand's node (searchSecond, searchThird).
    template <int Strain, Seat Hand>
    std::int8_t searchFollow(std::int8_t target, int player, CardSet* relevant, const Trick* trick);
    void clearBestGroups();
    // Entries of bestGroup (flat indices) written since it was last cleared:
    // a short search writes few, so clearing them one by one beats clearing
    // the whole table (256 KiB) for every deal. Past the log's size the
    // whole table is cleared.
    static constexpr int bestGroupLogSize = 512;
    std::uint32_t bestGroupLog_[bestGroupLogSize];
    int bestGroupsLogged_ = 0;
};

template <int Strain>
void DDSolver::buildSuitMoves(RootMoveList& list, CardSet& playable, const CardSet& others) const {
    playable &= remaining;
    const int first = Strain < 4 ? Strain : 0;
    for (int i = 0; i < suitCount; ++i) {
        const int s = (first + i) & 3;
        std::uint16_t cards = suitOf(playable, s);
        if (cards) appendSuitMoves(static_cast<std::uint8_t>(s), &list.end, &cards, suitOf(others, s));
    }
}

}  // namespace kestrin
