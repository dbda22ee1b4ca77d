/*
 * Searches the second, third and fourth card of a trick for one strain. Each node asks whether the
 * side to play can take target of the tricks left, counting the trick in progress, and answers by
 * asking the next player whether the other side can reach the complement. Second and third hand
 * search the ordered moves with Refuted narrowing and pass a copy of the trick forward. Fourth
 * hand finds the winner and hands the next lead to searchLead with whatever the winner still
 * needs. Relevant cards flow back through the relevant pointer so that the lead node can store
 * table bounds.
 */
#pragma once
// The search nodes for the second, third and fourth card of a trick, once
// per strain. Included by search.cpp only.
#include "kestrin/search_lead.h"

namespace kestrin {

template <int Strain>
std::int8_t DDSolver::searchInTrick(int inTrick, std::int8_t target, int player, CardSet* relevant,
                                    const Trick* trick) {
    // Any position above 2 is treated as the fourth card.
    switch (inTrick) {
    case 0: return searchLead<Strain>(target, player, relevant);
    case 1: return searchSecond<Strain>(target, player, relevant, trick);
    case 2: return searchThird<Strain>(target, player, relevant, trick);
    default: return searchFourth<Strain>(target, player, relevant, trick);
    }
}

// Second and third hand share their search; only the move order and the
// next node differ.
template <int Strain, Seat Hand>
std::int8_t DDSolver::searchFollow(std::int8_t target, int h, CardSet* relevant, const Trick* trick) {
    static_assert(Hand != Seat::Fourth, "the fourth hand completes the trick in searchFourth");
    ++nodes;
    // The trick under way still counts as one: with 50 cards left and two already played, (50 + 3)
    // >> 2 gives 13.
    const int tl = (cardsLeft + 3) >> 2;
    if (target <= 0) return 0;
    if (target > tl) return static_cast<std::int8_t>(tl);
    SearchMove moves[maxMoves];
    SearchMove* end = ordering::followMoves<Strain, Hand>(*this, h, *trick, moves);
    // If the next side falls short of tl + 1 - target, this side takes tl - v, which is at least
    // target.
    const std::int8_t theirTarget = static_cast<std::int8_t>(tl + 1 - target);
    search_detail::Refuted refuted;
    for (SearchMove* m = moves; m != end; ++m) {
        if (!refuted.worthTrying(*m)) continue;
        CardSet child = 0;
        // Each move plays into its own copy, so the caller's trick is untouched while the loop
        // goes on.
        Trick next = *trick;
        next.play(Strain, m->suit, m->card);
        playCard(h, m->suit, m->card);
        // Second hand hands on to the third, and third hand to the fourth.
        const std::int8_t v = Hand == Seat::Second ? searchThird<Strain>(theirTarget, nextPlayer(h), &child, &next)
                                                   : searchFourth<Strain>(theirTarget, nextPlayer(h), &child, &next);
        undoCard(h, m->suit, m->card);
        if (v < theirTarget) {
            *relevant |= child;
            return static_cast<std::int8_t>(tl - v);
        }
        refuted.add(*m, v, child);
    }
    *relevant |= refuted.relevant;
    return static_cast<std::int8_t>(tl - refuted.least);
}

template <int Strain>
std::int8_t DDSolver::searchSecond(std::int8_t target, int h, CardSet* relevant, const Trick* trick) {
    return searchFollow<Strain, Seat::Second>(target, h, relevant, trick);
}

template <int Strain>
std::int8_t DDSolver::searchThird(std::int8_t target, int h, CardSet* relevant, const Trick* trick) {
    return searchFollow<Strain, Seat::Third>(target, h, relevant, trick);
}

template <int Strain>
std::int8_t DDSolver::searchFourth(std::int8_t target, int h, CardSet* relevant, const Trick* trick) {
    using namespace search_detail;
    ++nodes;
    const int tl = (cardsLeft + 3) >> 2;
    if (target <= 0) return 0;
    if (target > tl) return static_cast<std::int8_t>(tl);
    const int after = tl - 1;           // tricks left after this one
    const int spare = tl - target;      // tricks the other side may take
    SearchMove moves[maxMoves];
    SearchMove* end = ordering::followMoves<Strain, Seat::Fourth>(*this, h, *trick, moves);

    // The first tricks have the largest subtrees: settle them by quick
    // tricks and table bounds before searching anything.
    constexpr int prePassCards = 36;
    // cardsLeft still includes the three cards already played to this trick. In a full deal,
    // values above 36 are the first four tricks: 49, 45, 41 and 37.
    if (cardsLeft > prePassCards) {
        for (SearchMove* m = moves; m != end; ++m) {
            Trick next = *trick;
            next.play(Strain, m->suit, m->card);
            playCard(h, m->suit, m->card);
            const int w = trickWinner(next);
            const bool ours = sameSide(w, h);
            // x is what the winner must take from the after tricks that follow. When h's side won,
            // that is target - 1. Otherwise it is spare, because this trick already gives the
            // opponents one of the spare + 1 they need.
            const int x = ours ? target - 1 : spare;
            CardSet child = 0;
            int value = -1;
            // x <= 0 is reached trivially, so the value is 0.
            if (x <= 0) {
                value = 0;
            } else if (x > after) {
                value = after;
            } else {
                CardSet pattern;
                // First the winner's quick tricks are tried, then a bound from the winner's own
                // table. A value of -1 means neither settled x.
                const int q = quickTricksFor<Strain>(&pattern, w, hands, remaining, after, x);
                if (q >= x) {
                    value = q;
                    child = pattern;
                } else {
                    TranspositionTable& table = tables[w];
                    const auto bucket = table.findOrInsert(suitLengthKey);
                    const CardSet N = normalForm(hands, remaining);
                    CardSet hit = 0;
                    const int r = table.lookup(bucket, N, static_cast<std::int8_t>(x), &hit);
                    if (r >= 0) {
                        value = r;
                        child = ttPattern(hit, N, remaining);
                    }
                }
            }
            undoCard(h, m->suit, m->card);
            if (value >= 0) {
                // v is the count for the side without h: after - value when h's side won, value +
                // 1 otherwise. Fewer than spare + 1 means h's side makes target.
                const int v = ours ? after - value : value + 1;
                if (v < spare + 1) {
                    // When followed is set, the winning card and the ranks above it become
                    // relevant, since they decided the trick.
                    if (next.followed) *relevant |= suitSet(next.winningSuit, ranksFrom(next.best));
                    *relevant |= child;
                    return static_cast<std::int8_t>(tl - v);
                }
            }
        }
    }

    // Every move is searched here: the fourth hand does not narrow.
    Refuted refuted;
    for (SearchMove* m = moves; m != end; ++m) {
        Trick next = *trick;
        next.play(Strain, m->suit, m->card);
        playCard(h, m->suit, m->card);
        const int w = trickWinner(next);
        const bool ours = sameSide(w, h);
        CardSet child = 0;
        int v;
        // Example: tl = 4 and target = 3 give after = 3 and spare = 1. If the opponents win the
        // trick and searchLead(1) returns 0, then v = 1 < 2 and the node returns 3.
        if (ours)
            v = after - searchLead<Strain>(static_cast<std::int8_t>(target - 1), w, &child);
        else
            v = searchLead<Strain>(static_cast<std::int8_t>(spare), w, &child) + 1;
        // The winning ranks are added for every move searched, refuted or not.
        if (next.followed) *relevant |= suitSet(next.winningSuit, ranksFrom(next.best));
        undoCard(h, m->suit, m->card);
        if (v < spare + 1) {
            *relevant |= child;
            return static_cast<std::int8_t>(tl - v);
        }
        refuted.add(*m, v, child);
    }
    *relevant |= refuted.relevant;
    return static_cast<std::int8_t>(tl - refuted.least);
}

}  // namespace kestrin
