#include "kestrin/two_deal_solver.h"

#include <algorithm>

#include "kestrin/dd_solver.h"
#include "kestrin/move_groups.h"
#include "kestrin/suit_tables.h"

using kestrin::CardSet;
using kestrin::DDSolver;
using kestrin::Move;
using kestrin::SearchMove;
using kestrin::Trick;
using kestrin::suitOf;

namespace {

// A fresh entry knows nothing: between no trick and all thirteen.
constexpr std::int8_t kUnknownLower = 0;
constexpr std::int8_t kUnknownUpper = 13;
// Standard library default for a new table.
constexpr std::size_t kInitialBuckets = 11;
// Trump bonus of a void player's discard order and lead penalty for a suit
// that walks into a ruff (the single-deal search uses the same weights).
constexpr int kRuffBonus = 100;
constexpr int kRuffPenalty = 500;
constexpr int kPartnerWeight = 5;
constexpr int kLeaderWeight = 4;
// Sorts below every suit score.
constexpr int kSentinelScore = -2147483647 - 1;
constexpr int kMaxMoves = 13;

inline std::int8_t toValue(int v) { return static_cast<std::int8_t>(v); }

// Cards of the player in the solver's position.
inline CardSet held(const DDSolver& s, int player) { return s.hands.hands[player] & s.remaining; }

template <int t> constexpr bool isTrumpStrain() { return t >= 0 && t <= 3; }

}  // namespace

TwoDealSolver::TwoDealSolver(DDSolver* first, DDSolver* second)
    : first(first),
      second(second),
      tables{BoundTable(kInitialBuckets), BoundTable(kInitialBuckets), BoundTable(kInitialBuckets),
             BoundTable(kInitialBuckets)} {
    for (BoundTable& table : tables) table.max_load_factor(1.0f);
}

// Map nodes never move, so the reference survives the insertions made by the
// searches below the node that holds it.
TwoDealSolver::Bounds& TwoDealSolver::bounds(int player) {
    return tables[player].try_emplace(first->remaining, Bounds{kUnknownLower, kUnknownUpper})
        .first->second;
}

void TwoDealSolver::play(int player, int suit, std::uint16_t rank) {
    first->playCard(player, suit, rank);
    second->playCard(player, suit, rank);
}

void TwoDealSolver::undo(int player, int suit, std::uint16_t rank) {
    first->undoCard(player, suit, rank);
    second->undoCard(player, suit, rank);
}

// The card may have been played already: it is looked up in the hands as dealt.
int TwoDealSolver::holderOf(int suit, std::uint16_t rank) const { return first->holderOf(suit, rank); }

Trick TwoDealSolver::trickAfter(int cardsInTrick, const Trick* trick, const Move& move) const {
    Trick next{};
    if (cardsInTrick == 0) {
        next.best = move.card;
        next.winningSuit = move.suit;
        next.suitLed = move.suit;
        next.followed = 0;
    } else {
        next = *trick;
        next.play(first->trump, move.suit, move.card);
    }
    return next;
}

// ---------------------------------------------------------------------------
// Move lists

int TwoDealSolver::eastWestLeads(int player, SearchMove* moves) const {
    const CardSet common = held(*first, player) & held(*second, player);
    const CardSet separators = first->remaining & ~common;
    SearchMove* cursor = moves;
    for (int s = 0; s < kestrin::suitCount; ++s) {
        std::uint16_t own = suitOf(common, s);
        if (own) kestrin::appendSuitMovesAt(static_cast<std::uint8_t>(s), &cursor, &own, suitOf(separators, s));
    }
    return static_cast<int>(cursor - moves);
}

template <int t> int TwoDealSolver::northSouthLeads(int player, SearchMove* moves) const {
    const DDSolver& s1 = *first;
    const int lho = (player + 1) & 3, partner = (player + 2) & 3, rho = (player + 3) & 3;
    const CardSet mine = held(s1, player), left = held(s1, lho), pard = held(s1, partner),
                  right = held(s1, rho);

    struct Scored {
        int score;
        int suit;
    };
    Scored order[kestrin::suitCount + 1];
    int count = 0;
    for (int i = 0; i < kestrin::suitCount; ++i) {
        const int s = isTrumpStrain<t>() ? (t + i) & 3 : i;
        const std::uint16_t own = suitOf(mine, s);
        if (!own) continue;
        int score = kPartnerWeight * (kestrin::suitOrderWeight[suitOf(pard, s)] -
                                      kestrin::opponentOrderWeight[suitOf(right, s)]) +
                    kLeaderWeight * (kestrin::suitOrderWeight[own] -
                                     kestrin::opponentOrderWeight[suitOf(left, s)]) +
                    s1.hands.cashRecords(player, s, suitOf(s1.remaining, s)).score;
        if (isTrumpStrain<t>()) {
            const bool leftTrumps = suitOf(left, t) != 0, rightTrumps = suitOf(right, t) != 0;
            if (s == t) {
                if (!leftTrumps && !rightTrumps) score -= kRuffPenalty;
            } else {
                if (leftTrumps && !suitOf(left, s)) score -= kRuffPenalty;
                if (rightTrumps && !suitOf(right, s)) score -= kRuffPenalty;
            }
        }
        // Stable insertion: equal scores keep the listing order.
        int j = count++;
        while (j > 0 && order[j - 1].score < score) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = Scored{score, s};
    }
    order[count] = Scored{kSentinelScore, 0};

    SearchMove* cursor = moves;
    for (int i = 0; i < count; ++i) {
        const int s = order[i].suit;
        const std::uint16_t holding = suitOf(s1.remaining, s);
        std::uint16_t own = suitOf(mine, s);
        // Only a holding that is its own normal form finds the single search's entries.
        const std::uint16_t remembered = s1.bestGroup[player][s][holding] & own;
        if (remembered) {
            *cursor++ = SearchMove{kestrin::lowestRank(remembered), remembered, static_cast<std::uint8_t>(s)};
            own &= static_cast<std::uint16_t>(~remembered);
        }
        if (!own) continue;
        SearchMove* suitStart = cursor;
        kestrin::appendSuitMovesAt(static_cast<std::uint8_t>(s), &cursor, &own,
                                   static_cast<std::uint16_t>(holding & ~suitOf(mine, s)));
        // Highest group first, then the others from the lowest up.
        std::rotate(suitStart, cursor - 1, cursor);
    }
    return static_cast<int>(cursor - moves);
}

int TwoDealSolver::eastWestFollows(int player, const Trick& trick, SearchMove* moves) const {
    const int d = trick.suitLed, w = trick.winningSuit;
    const std::uint16_t b = trick.best;
    const CardSet inFirst = held(*first, player), inSecond = held(*second, player);
    const std::uint16_t a1 = suitOf(inFirst, d), a2 = suitOf(inSecond, d);
    SearchMove* cursor = moves;
    if (a1 || a2) {
        std::uint16_t common = a1 & a2;
        if (!common) return 0;  // follows in one deal, shows out in the other
        std::uint16_t separators = static_cast<std::uint16_t>(suitOf(first->remaining, d) & ~common);
        if (w == d) separators |= b;
        kestrin::appendSuitMovesAt(static_cast<std::uint8_t>(d), &cursor, &common, separators);
        return static_cast<int>(cursor - moves);
    }
    const CardSet common = inFirst & inSecond;
    if (!common) return 0;
    const CardSet separators = (first->remaining & ~common) | kestrin::suitSet(w, b);
    std::uint16_t playable[kestrin::suitCount], others[kestrin::suitCount];
    for (int s = 0; s < kestrin::suitCount; ++s) {
        playable[s] = suitOf(common, s);
        others[s] = suitOf(separators, s);
    }
    kestrin::appendMoveGroups(&cursor, playable, others, static_cast<std::uint8_t>((d + 1) & 3),
                              static_cast<std::uint8_t>((d + 2) & 3), static_cast<std::uint8_t>((d + 3) & 3));
    return static_cast<int>(cursor - moves);
}

// The list the single-deal node of the same kind builds, on the first deal.
template <int t, int position>
int TwoDealSolver::northSouthFollows(int player, const Trick& trick, SearchMove* moves) const {
    const DDSolver& s1 = *first;
    const int d = trick.suitLed, w = trick.winningSuit;
    const std::uint16_t b = trick.best;
    const CardSet mine = held(s1, player);
    const bool sideHoldsBest = (suitOf(s1.hands.sideCards[player], w) & b) != 0;
    SearchMove* cursor = moves;
    std::uint16_t own = suitOf(mine, d);
    if (own) {
        std::uint16_t separators = static_cast<std::uint16_t>(suitOf(s1.remaining, d) & ~own);
        if (sideHoldsBest) {
            if (w == d) separators |= b;
            kestrin::appendSuitMovesAt(static_cast<std::uint8_t>(d), &cursor, &own, separators);
        } else if (w == d && own >= b) {
            // Win as cheaply as possible, then duck, then the other winners.
            std::uint16_t high = static_cast<std::uint16_t>(own & ~(b | (b - 1)));
            std::uint16_t low = static_cast<std::uint16_t>(own & (b - 1));
            std::uint16_t card = 0, group = 0;
            kestrin::firstSuitGroup(&card, &group, &high, separators);
            *cursor++ = SearchMove{card, group, static_cast<std::uint8_t>(d)};
            if (low) kestrin::appendSuitMovesAt(static_cast<std::uint8_t>(d), &cursor, &low, separators);
            if (high) kestrin::appendSuitMovesAt(static_cast<std::uint8_t>(d), &cursor, &high, separators);
        } else {
            if (w == d) separators |= b;
            kestrin::appendSuitMovesAt(static_cast<std::uint8_t>(d), &cursor, &own, separators);
        }
        return static_cast<int>(cursor - moves);
    }

    const CardSet separators = (s1.remaining & ~mine) | kestrin::suitSet(w, b);
    std::uint16_t playable[kestrin::suitCount], others[kestrin::suitCount];
    for (int s = 0; s < kestrin::suitCount; ++s) {
        playable[s] = suitOf(mine, s);
        others[s] = suitOf(separators, s);
    }
    int suits[3] = {(d + 1) & 3, (d + 2) & 3, (d + 3) & 3};
    int counts[3];
    for (int i = 0; i < 3; ++i) counts[i] = kestrin::suitLength(playable[suits[i]]);
    if (isTrumpStrain<t>() && playable[t & 3]) {
        const std::uint16_t lhoLed = suitOf(held(s1, (player + 1) & 3), d);
        bool ruff;
        if (position == 1) {
            const std::uint16_t partnerLed = suitOf(held(s1, (player + 2) & 3), d);
            ruff = partnerLed < static_cast<std::uint16_t>(b | lhoLed);
        } else if (position == 2) {
            ruff = !(sideHoldsBest && b >= lhoLed);
        } else {
            ruff = !sideHoldsBest;
        }
        if (ruff)
            for (int i = 0; i < 3; ++i)
                if (suits[i] == t) counts[i] += kRuffBonus;
    }
    // Longest first; equal counts keep the order after the suit led.
    for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && counts[j - 1] < counts[j]; --j) {
            std::swap(counts[j - 1], counts[j]);
            std::swap(suits[j - 1], suits[j]);
        }
    kestrin::appendMoveGroups(&cursor, playable, others, static_cast<std::uint8_t>(suits[0]),
                              static_cast<std::uint8_t>(suits[1]), static_cast<std::uint8_t>(suits[2]));
    return static_cast<int>(cursor - moves);
}

// ---------------------------------------------------------------------------
// Search nodes

template <int t> std::int8_t TwoDealSolver::searchLead(std::int8_t target, int player) {
    const int c = first->cardsLeft;
    const int tricks = c / 4;
    if (target <= 0) return 0;
    if (target > tricks) return toValue(tricks);
    const bool eastWest = (player & 1) != 0;
    if (c <= 4) {
        CardSet r1 = 0, r2 = 0;
        const int x1 = first->searchLead<t>(target, player, &r1);
        const int x2 = second->searchLead<t>(target, player, &r2);
        return toValue(eastWest ? std::max(x1, x2) : std::min(x1, x2));
    }
    Bounds& entry = bounds(player);
    if (target <= entry.lower) return entry.lower;
    if (target > entry.upper) return entry.upper;

    CardSet r1 = 0, r2 = 0;
    const int x1 = first->searchFromLead(target, player, &r1);
    const int x2 = second->searchFromLead(target, player, &r2);
    SearchMove moves[kMaxMoves];
    int count;
    int best;
    if (eastWest) {
        const int v = std::max(x1, x2);
        if (v >= target) {
            entry.lower = toValue(v);
            return toValue(v);
        }
        best = v;
        count = eastWestLeads(player, moves);
    } else {
        const int v = std::min(x1, x2);
        if (v < target) {
            entry.upper = toValue(v);
            return toValue(v);
        }
        best = 0;
        count = northSouthLeads<t>(player, moves);
    }

    const std::int8_t opponentsTarget = toValue(tricks + 1 - target);
    const int next = (player + 1) & 3;
    for (int i = 0; i < count; ++i) {
        const SearchMove& m = moves[i];
        play(player, m.suit, m.card);
        Trick trick{};
        trick.best = m.card;
        trick.winningSuit = m.suit;
        trick.suitLed = m.suit;
        trick.followed = 0;
        const int r = tricks - searchSecond<t>(opponentsTarget, next, &trick);
        undo(player, m.suit, m.card);
        if (r >= target) {
            entry.lower = toValue(r);
            return toValue(r);
        }
        best = std::max(best, r);
    }
    entry.upper = toValue(best);
    return toValue(best);
}

template <int t, int position>
std::int8_t TwoDealSolver::singleInTrick(DDSolver& solver, std::int8_t target, int player, const Trick* trick) {
    CardSet relevant = 0;
    if (position == 1) return solver.searchSecond<t>(target, player, &relevant, trick);
    if (position == 2) return solver.searchThird<t>(target, player, &relevant, trick);
    return solver.searchFourth<t>(target, player, &relevant, trick);
}

// position: 1 second hand, 2 third hand, 3 fourth hand.
template <int t, int position>
std::int8_t TwoDealSolver::searchFollow(std::int8_t target, int player, const Trick* trick) {
    const int c = first->cardsLeft;
    const int tricks = (c + 3) / 4;
    if (target <= 0) return 0;
    if (target > tricks) return toValue(tricks);
    const bool eastWest = (player & 1) != 0;
    const int x1 = singleInTrick<t, position>(*first, target, player, trick);
    const int x2 = singleInTrick<t, position>(*second, target, player, trick);
    int best;
    if (eastWest) {
        best = std::max(x1, x2);
        if (c <= 4 || best >= target) return toValue(best);
    } else {
        const int v = std::min(x1, x2);
        if (c <= 4 || v < target) return toValue(v);
        best = 0;
    }
    SearchMove moves[kMaxMoves];
    const int count = eastWest ? eastWestFollows(player, *trick, moves)
                               : northSouthFollows<t, position>(player, *trick, moves);

    constexpr int trump = isTrumpStrain<t>() ? t : kestrin::NoTrump;
    for (int i = 0; i < count; ++i) {
        const SearchMove& m = moves[i];
        play(player, m.suit, m.card);
        Trick after = *trick;
        after.play(trump, m.suit, m.card);
        int r;
        if (position < 3) {
            const std::int8_t next = toValue(tricks + 1 - target);
            r = tricks - (position == 1 ? searchThird<t>(next, (player + 1) & 3, &after)
                                        : searchFourth<t>(next, (player + 1) & 3, &after));
        } else {
            const int winner = holderOf(after.winningSuit, after.best);
            if (((winner ^ player) & 1) == 0)
                r = 1 + searchLead<t>(toValue(target - 1), winner);
            else
                r = (tricks - 1) - searchLead<t>(toValue(tricks - target), winner);
        }
        undo(player, m.suit, m.card);
        if (r >= target) return toValue(r);
        best = std::max(best, r);
    }
    return toValue(best);
}

template <int t>
std::int8_t TwoDealSolver::searchSecond(std::int8_t target, int player, const Trick* trick) {
    return searchFollow<t, 1>(target, player, trick);
}
template <int t>
std::int8_t TwoDealSolver::searchThird(std::int8_t target, int player, const Trick* trick) {
    return searchFollow<t, 2>(target, player, trick);
}
template <int t>
std::int8_t TwoDealSolver::searchFourth(std::int8_t target, int player, const Trick* trick) {
    return searchFollow<t, 3>(target, player, trick);
}

// ---------------------------------------------------------------------------
// Operations

std::int8_t TwoDealSolver::searchFromLead(std::int8_t target, int player) {
    switch (first->trump) {
    case 0: return searchLead<0>(target, player);
    case 1: return searchLead<1>(target, player);
    case 2: return searchLead<2>(target, player);
    case 3: return searchLead<3>(target, player);
    default: return searchLead<4>(target, player);
    }
}

std::int8_t TwoDealSolver::search(std::int8_t target, int player, const Trick* trick) {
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
    int lower = 0, upper = (c + 3) / 4;
    // North-South fail as soon as one deal fails, East-West succeed as soon as
    // one deal succeeds: these first probes are settled by the single deals.
    int guess = (player & 1) == 0 ? upper : 0;
    for (;;) {
        const int target = guess == lower ? guess + 1 : guess;
        const int v = search(toValue(target), player, trick);
        if (v >= target)
            lower = v;
        else
            upper = v;
        if (lower >= upper) return toValue(lower);
        guess = v;
    }
}

Move* TwoDealSolver::tricksForMoves(int player, const Trick* trick, Move* firstMove, Move* lastMove) {
    const int c = first->cardsLeft;
    const int k = (-c) & 3;
    const int left = (c + 2) / 4;
    Move* best = firstMove;
    int bestValue = 0;
    for (Move* m = firstMove; m != lastMove; ++m) {
        play(player, m->suit, m->card);
        const Trick after = trickAfter(k, trick, *m);
        if (k < 3) {
            m->value = left - maxTricks((player + 1) & 3, &after);
        } else {
            const int winner = holderOf(after.winningSuit, after.best);
            if (((winner ^ player) & 1) == 0)
                m->value = 1 + maxTricks(winner, &after);
            else
                m->value = left - maxTricks(winner, &after);
        }
        undo(player, m->suit, m->card);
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
    const std::int8_t opponentsTarget = toValue(left + 1 - target);
    Move* best = firstMove;
    int bestValue = 0;
    for (Move* m = firstMove; m != lastMove; ++m) {
        play(player, m->suit, m->card);
        const Trick after = trickAfter(k, trick, *m);
        if (k < 3) {
            m->value = left - search(opponentsTarget, (player + 1) & 3, &after);
        } else {
            const int winner = holderOf(after.winningSuit, after.best);
            if (((winner ^ player) & 1) == 0)
                m->value = 1 + search(toValue(target - 1), winner, &after);
            else
                m->value = left - search(opponentsTarget, winner, &after);
        }
        undo(player, m->suit, m->card);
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
    for (Move* m = firstMove; m != lastMove; ++m) m->value = m->value >= target ? 1 : 0;
    return chosen;
}
