/*
 * Searches two deals at once. Each node first asks both single-deal solvers for their own values
 * and combines them, taking the minimum for North-South and the maximum for East-West; only when
 * that leaves the target open does it try the moves both deals allow, moving both solvers in step
 * through play and undo. Trick-start nodes keep lower and upper bounds per player on lead, in hash
 * tables keyed by the remaining cards; in-trick nodes store nothing. maxTricks repeats target
 * searches until its bounds meet, and the move-valuing functions run it or search after each
 * candidate card.
 */
#include "kestrin/two_deal_solver.h"

#include <algorithm>

#include "kestrin/dd_solver.h"
#include "kestrin/move_ordering.h"

using kestrin::CardSet;
using kestrin::DDSolver;
using kestrin::Move;
using kestrin::Seat;
using kestrin::SearchMove;
using kestrin::Trick;
using kestrin::suitOf;

namespace {

// A fresh entry knows nothing: between no trick and all thirteen.
constexpr std::int8_t kUnknownLower = 0;
constexpr std::int8_t kUnknownUpper = 13;
// Standard library default for a new table.
constexpr std::size_t kInitialBuckets = 11;
inline std::int8_t toValue(int v) { return static_cast<std::int8_t>(v); }

// Cards of the player in the solver's position.
inline CardSet held(const DDSolver& s, int player) { return s.hands.hands[player] & s.remaining; }

}  // namespace

TwoDealSolver::TwoDealSolver(DDSolver* first, DDSolver* second)
    : first(first),
      second(second),
      tables{BoundTable(kInitialBuckets), BoundTable(kInitialBuckets), BoundTable(kInitialBuckets),
             BoundTable(kInitialBuckets)} {
    // With a load factor of 1 a table rehashes once it holds as many entries as buckets.
    for (BoundTable& table : tables) table.max_load_factor(1.0f);
}

// Map nodes never move, so the reference survives the insertions made by the
// searches below the node that holds it.
TwoDealSolver::Bounds& TwoDealSolver::bounds(int player) {
    // try_emplace leaves an existing entry untouched and otherwise inserts the 0..13 pair, so a
    // new key settles no target until a search narrows it.
    return tables[player].try_emplace(first->remaining, Bounds{kUnknownLower, kUnknownUpper})
        .first->second;
}

void TwoDealSolver::play(int player, int suit, std::uint16_t rank) {
    // Both deals get every card in the same order, so their remaining cards and trick states stay
    // equal; undo mirrors this.
    first->playCard(player, suit, rank);
    second->playCard(player, suit, rank);
}

void TwoDealSolver::undo(int player, int suit, std::uint16_t rank) {
    first->undoCard(player, suit, rank);
    second->undoCard(player, suit, rank);
}

// ---------------------------------------------------------------------------
// Move lists

int TwoDealSolver::eastWestLeads(int player, SearchMove* moves) const {
    // common holds the cards the player has in both deals, the only ones he can lead in the
    // two-deal tree; every other card still in play is passed as a separator.
    const CardSet common = held(*first, player) & held(*second, player);
    const CardSet separators = first->remaining & ~common;
    SearchMove* cursor = moves;
    for (int s = 0; s < kestrin::suitCount; ++s) {
        std::uint16_t own = suitOf(common, s);
        if (own) kestrin::appendSuitMovesAt(static_cast<std::uint8_t>(s), &cursor, &own, suitOf(separators, s));
    }
    return static_cast<int>(cursor - moves);
}

int TwoDealSolver::eastWestFollows(int player, const Trick& trick, SearchMove* moves) const {
    const int d = trick.suitLed, w = trick.winningSuit;
    const std::uint16_t b = trick.best;
    const CardSet inFirst = held(*first, player), inSecond = held(*second, player);
    const std::uint16_t a1 = suitOf(inFirst, d), a2 = suitOf(inSecond, d);
    SearchMove* cursor = moves;
    // A player who holds the led suit in either deal must follow there, so only a card of that
    // suit held in both deals is legal in both; with none the node rests on the single-deal
    // values.
    if (a1 || a2) {
        std::uint16_t common = a1 & a2;
        if (!common) return 0;  // follows in one deal, shows out in the other
        std::uint16_t separators = static_cast<std::uint16_t>(suitOf(first->remaining, d) & ~common);
        if (w == d) separators |= b;
        kestrin::appendSuitMovesAt(static_cast<std::uint8_t>(d), &cursor, &common, separators);
        return static_cast<int>(cursor - moves);
    }
    // Void in the led suit in both deals: any card held in both may be played, and the trick's
    // winning card joins the separators.
    const CardSet common = inFirst & inSecond;
    if (!common) return 0;
    const CardSet separators = (first->remaining & ~common) | kestrin::suitSet(w, b);
    std::uint16_t playable[kestrin::suitCount], others[kestrin::suitCount];
    for (int s = 0; s < kestrin::suitCount; ++s) {
        playable[s] = suitOf(common, s);
        others[s] = suitOf(separators, s);
    }
    // The other three suits are passed in turn after the led suit, starting at d + 1 modulo 4.
    kestrin::appendMoveGroups(&cursor, playable, others, static_cast<std::uint8_t>((d + 1) & 3),
                              static_cast<std::uint8_t>((d + 2) & 3), static_cast<std::uint8_t>((d + 3) & 3));
    return static_cast<int>(cursor - moves);
}

// ---------------------------------------------------------------------------
// Search nodes

template <int t> std::int8_t TwoDealSolver::searchLead(std::int8_t target, int player) {
    const int c = first->cardsLeft;
    // At a trick start cardsLeft is a multiple of four, so c / 4 is the number of tricks left.
    const int tricks = c / 4;
    // Targets outside 1..tricks need no search: no tricks are always reached, more than all that
    // remain never are.
    if (target <= 0) return 0;
    if (target > tricks) return toValue(tricks);
    const bool eastWest = (player & 1) != 0;
    // With one trick left each deal is settled by its own search and the results are combined,
    // without touching the bound table.
    if (c <= 4) {
        CardSet r1 = 0, r2 = 0;
        const int x1 = first->searchLead<t>(target, player, &r1);
        const int x2 = second->searchLead<t>(target, player, &r2);
        return toValue(eastWest ? std::max(x1, x2) : std::min(x1, x2));
    }
    // Stored bounds can settle the target before any search: lower 3 answers target 3 with 3, and
    // upper 2 answers target 3 with 2.
    Bounds& entry = bounds(player);
    if (target <= entry.lower) return entry.lower;
    if (target > entry.upper) return entry.upper;

    CardSet r1 = 0, r2 = 0;
    // Each deal alone bounds the two-deal value: North-South do no better than their worse deal,
    // East-West no worse than their better one.
    const int x1 = first->searchFromLead(target, player, &r1);
    const int x2 = second->searchFromLead(target, player, &r2);
    SearchMove moves[kestrin::maxMoves];
    int count;
    int best;
    if (eastWest) {
        const int v = std::max(x1, x2);
        // East-West reach the target when either deal gives it to them; v is then stored as a
        // lower bound.
        if (v >= target) {
            entry.lower = toValue(v);
            return toValue(v);
        }
        // East-West can always fall back on the better single deal, so the best value starts from
        // v.
        best = v;
        count = eastWestLeads(player, moves);
    } else {
        const int v = std::min(x1, x2);
        // North-South fail when either deal fails; v is then stored as an upper bound.
        if (v < target) {
            entry.upper = toValue(v);
            return toValue(v);
        }
        best = 0;
        // Only a holding that is its own normal form finds the single
        // search's remembered groups.
        std::uint16_t holding[kestrin::suitCount];
        for (int s = 0; s < kestrin::suitCount; ++s) holding[s] = suitOf(first->remaining, s);
        // noSuit passes no remembered lead to try first.
        count = static_cast<int>(
            kestrin::ordering::leadMoves<t>(*first, player, holding, kestrin::TTBucket::noSuit, moves) - moves);
    }

    // After the lead the opponents move, and the side reaches target exactly when they are held
    // below tricks + 1 - target; tricks 5, target 3 gives them target 3, and r = 5 minus their
    // value.
    const std::int8_t opponentsTarget = toValue(tricks + 1 - target);
    const int next = (player + 1) & 3;
    for (int i = 0; i < count; ++i) {
        const SearchMove& m = moves[i];
        play(player, m.suit, m.card);
        Trick trick{};
        trick.open(m.suit, m.card);
        // After one card cardsLeft is c - 1, so searchFollow's (c - 1 + 3) / 4 equals tricks here.
        const int r = tricks - searchSecond<t>(opponentsTarget, next, &trick);
        undo(player, m.suit, m.card);
        // The first move to reach the target cuts off the node, and its value is a lower bound.
        if (r >= target) {
            entry.lower = toValue(r);
            return toValue(r);
        }
        best = std::max(best, r);
    }
    // No move reached the target, so the best value found is an upper bound.
    entry.upper = toValue(best);
    return toValue(best);
}

template <int t, Seat Hand>
std::int8_t TwoDealSolver::singleInTrick(DDSolver& solver, std::int8_t target, int player, const Trick* trick) {
    // The seat is chosen at compile time; the relevant set the single search fills is discarded.
    CardSet relevant = 0;
    if constexpr (Hand == Seat::Second) return solver.searchSecond<t>(target, player, &relevant, trick);
    if constexpr (Hand == Seat::Third) return solver.searchThird<t>(target, player, &relevant, trick);
    return solver.searchFourth<t>(target, player, &relevant, trick);
}

template <int t, Seat Hand>
std::int8_t TwoDealSolver::searchFollow(std::int8_t target, int player, const Trick* trick) {
    const int c = first->cardsLeft;
    // The trick in progress counts whole: c = 7 gives 2.
    const int tricks = (c + 3) / 4;
    if (target <= 0) return 0;
    if (target > tricks) return toValue(tricks);
    const bool eastWest = (player & 1) != 0;
    const int x1 = singleInTrick<t, Hand>(*first, target, player, trick);
    const int x2 = singleInTrick<t, Hand>(*second, target, player, trick);
    int best;
    if (eastWest) {
        best = std::max(x1, x2);
        // In the last trick (c <= 4) the single-deal values decide directly.
        if (c <= 4 || best >= target) return toValue(best);
    } else {
        const int v = std::min(x1, x2);
        if (c <= 4 || v < target) return toValue(v);
        best = 0;
    }
    SearchMove moves[kestrin::maxMoves];
    // North-South: the list the single-deal node of the same kind builds.
    const int count = eastWest ? eastWestFollows(player, *trick, moves)
                               : static_cast<int>(kestrin::ordering::followMoves<t, Hand>(*first, player, *trick,
                                                                                         moves) -
                                                  moves);

    for (int i = 0; i < count; ++i) {
        const SearchMove& m = moves[i];
        play(player, m.suit, m.card);
        Trick after = *trick;
        after.play(t, m.suit, m.card);
        int r;
        // Second and third hand pass to the next seat with the opponents' matching target, and the
        // trick count stays the same since the trick is still open.
        if constexpr (Hand != Seat::Fourth) {
            const std::int8_t next = toValue(tricks + 1 - target);
            r = tricks - (Hand == Seat::Second ? searchThird<t>(next, kestrin::nextPlayer(player), &after)
                                               : searchFourth<t>(next, kestrin::nextPlayer(player), &after));
        } else {
            // Fourth hand completes the trick and its winner leads next: with tricks 3 and target
            // 2, a winner on the mover's side needs 1 more, otherwise the opponents need 1 of the
            // 2 left.
            const int winner = first->trickWinner(after);
            if (kestrin::sameSide(winner, player))
                r = 1 + searchLead<t>(toValue(target - 1), winner);
            else
                r = (tricks - 1) - searchLead<t>(toValue(tricks - target), winner);
        }
        undo(player, m.suit, m.card);
        // The cut-off stores nothing, since follow nodes keep no bounds.
        if (r >= target) return toValue(r);
        best = std::max(best, r);
    }
    return toValue(best);
}

template <int t>
std::int8_t TwoDealSolver::searchSecond(std::int8_t target, int player, const Trick* trick) {
    return searchFollow<t, Seat::Second>(target, player, trick);
}
template <int t>
std::int8_t TwoDealSolver::searchThird(std::int8_t target, int player, const Trick* trick) {
    return searchFollow<t, Seat::Third>(target, player, trick);
}
template <int t>
std::int8_t TwoDealSolver::searchFourth(std::int8_t target, int player, const Trick* trick) {
    return searchFollow<t, Seat::Fourth>(target, player, trick);
}

// ---------------------------------------------------------------------------
// Operations

std::int8_t TwoDealSolver::searchFromLead(std::int8_t target, int player) {
    // The runtime trump becomes the template argument; every value above 3 maps to 4, which ruffs
    // nothing.
    switch (first->trump) {
    case 0: return searchLead<0>(target, player);
    case 1: return searchLead<1>(target, player);
    case 2: return searchLead<2>(target, player);
    case 3: return searchLead<3>(target, player);
    default: return searchLead<4>(target, player);
    }
}

std::int8_t TwoDealSolver::search(std::int8_t target, int player, const Trick* trick) {
    // k is the number of cards already in the trick: cardsLeft 51 gives (-51) & 3 = 1, so second
    // hand plays.
    const int k = (-first->cardsLeft) & 3;
    switch (first->trump) {
#define KESTRIN_TWO_DEAL_CASE(T)                                   \
    case T:                                                        \
        switch (k) {                                               \
        case 0: return searchLead<T>(target, player);              \
        case 1: return searchSecond<T>(target, player, trick);     \
        case 2: return searchThird<T>(target, player, trick);      \
        default: return searchFourth<T>(target, player, trick);    \
        }
        KESTRIN_TWO_DEAL_CASE(0)
        KESTRIN_TWO_DEAL_CASE(1)
        KESTRIN_TWO_DEAL_CASE(2)
        KESTRIN_TWO_DEAL_CASE(3)
    default:
        switch (k) {
        case 0: return searchLead<4>(target, player);
        case 1: return searchSecond<4>(target, player, trick);
        case 2: return searchThird<4>(target, player, trick);
        default: return searchFourth<4>(target, player, trick);
        }
#undef KESTRIN_TWO_DEAL_CASE
    }
}

std::int8_t TwoDealSolver::maxTricks(int player, const Trick* trick) {
    const int c = first->cardsLeft;
    if (c <= 0) return 0;
    // upper starts at every remaining trick, with the trick in progress counted whole.
    int lower = 0, upper = (c + 3) / 4;
    // North-South fail as soon as one deal fails, East-West succeed as soon as
    // one deal succeeds: these first probes are settled by the single deals.
    int guess = (player & 1) == 0 ? upper : 0;
    for (;;) {
        // A target equal to lower would only confirm a known bound, so it is raised by one; each
        // result then moves lower or upper to its own value.
        const int target = guess == lower ? guess + 1 : guess;
        const int v = search(toValue(target), player, trick);
        if (v >= target)
            lower = v;
        else
            upper = v;
        // With upper 5 for North-South, target 5 returning 3 sets upper 3, then target 3 returning
        // 3 sets lower 3 and ends the loop.
        if (lower >= upper) return toValue(lower);
        guess = v;
    }
}

Move* TwoDealSolver::tricksForMoves(int player, const Trick* trick, Move* firstMove, Move* lastMove) {
    const int c = first->cardsLeft;
    const int k = (-c) & 3;
    // left is the whole-trick count after one card, ((c - 1) + 3) / 4: c = 13 gives k = 3 and left
    // = 3.
    const int left = (c + 2) / 4;
    Move* best = firstMove;
    int bestValue = 0;
    for (Move* m = firstMove; m != lastMove; ++m) {
        play(player, m->suit, m->card);
        // trickAfter opens a new trick when k is 0 and otherwise extends the given one.
        const Trick after = kestrin::trickAfter(trick, k, first->trump, m->suit, m->card);
        if (k < 3) {
            // The next player is an opponent, so the mover's side gets what the opponents do not.
            m->value = left - maxTricks((player + 1) & 3, &after);
        } else {
            const int winner = first->trickWinner(after);
            if (kestrin::sameSide(winner, player))
                m->value = 1 + maxTricks(winner, &after);
            else
                m->value = left - maxTricks(winner, &after);
        }
        undo(player, m->suit, m->card);
        // The first move seeds the best; a later one replaces it only when strictly larger, so
        // ties keep the earliest.
        if (m == firstMove || m->value > bestValue) {
            best = m;
            bestValue = m->value;
        }
    }
    return best;
}

Move* TwoDealSolver::movesAgainstTarget(std::int8_t target, int player, const Trick* trick, Move* firstMove,
                                        Move* lastMove, bool stopAtFirst) {
    if (firstMove == lastMove) return firstMove;
    // Target 0 is reached by any move: values are set to 0 without search, only for the first move
    // with stopAtFirst, and the first move is returned.
    if (target == 0) {
        for (Move* m = firstMove; m != lastMove; ++m) {
            m->value = 0;
            if (stopAtFirst) break;
        }
        return firstMove;
    }
    const int c = first->cardsLeft;
    const int k = (-c) & 3;
    const int left = (c + 2) / 4;
    // The opponents must take left + 1 - target tricks to keep the mover's side below target.
    const std::int8_t opponentsTarget = toValue(left + 1 - target);
    Move* best = firstMove;
    int bestValue = 0;
    for (Move* m = firstMove; m != lastMove; ++m) {
        play(player, m->suit, m->card);
        const Trick after = kestrin::trickAfter(trick, k, first->trump, m->suit, m->card);
        if (k < 3) {
            m->value = left - search(opponentsTarget, (player + 1) & 3, &after);
        } else {
            const int winner = first->trickWinner(after);
            if (kestrin::sameSide(winner, player))
                m->value = 1 + search(toValue(target - 1), winner, &after);
            else
                m->value = left - search(opponentsTarget, winner, &after);
        }
        undo(player, m->suit, m->card);
        // With stopAtFirst the first move strictly above target returns at once, and later moves
        // are not valued.
        if (stopAtFirst && m->value > target) return m;
        if (m == firstMove || m->value > bestValue) {
            best = m;
            bestValue = m->value;
        }
    }
    return best;
}

Move* TwoDealSolver::winLoseForMoves(std::int8_t target, int player, const Trick* trick, Move* firstMove,
                                     Move* lastMove) {
    Move* chosen = movesAgainstTarget(target, player, trick, firstMove, lastMove, false);
    // By the rule that a value v >= T means the side reaches T, each move gets 1 exactly when its
    // bounded count reaches target.
    for (Move* m = firstMove; m != lastMove; ++m) m->value = m->value >= target ? 1 : 0;
    return chosen;
}
