/*
 * Decides at the start of a trick whether the leader's side can still take target tricks, trying
 * the cheap answers first: the trick-count bounds, the last trick, quick tricks, later tricks and
 * then a transposition table bound. Only when all of these fail does it swap remaining for its
 * normal form, order the leads and search each one through searchSecond, with Refuted skipping
 * leads that earlier refutations show cannot matter. A cutoff stores a lower bound and the cutting
 * move in the leader's table. Running out of moves stores an upper bound instead.
 */
#pragma once
// The search node at the start of a trick, once per strain. Included by
// search.cpp only, which instantiates it for the five strains.
#include <algorithm>
#include <climits>

#include "kestrin/dd_solver.h"
#include "kestrin/later_tricks.h"
#include "kestrin/move_ordering.h"
#include "kestrin/quick_tricks.h"

namespace kestrin {

namespace search_detail {

// Maps each suit through hands.relativeRanks. This form is what the table compares against, and
// what the lead moves are generated and played from.
inline CardSet normalForm(PreparedHands& hands, CardSet cards) {
    CardSet n = 0;
    for (int s = 0; s < suitCount; ++s) n |= suitSet(s, hands.relativeRanks(s, suitOf(cards, s)));
    return n;
}
template <int Strain>
inline std::int8_t quickTricksFor(CardSet* pattern, int leader, PreparedHands& hands, CardSet remaining,
                                  int limit, int goal) {
    // Strains 0 to 3 pass the strain as the trump template argument; strain 4 takes the no-trump
    // count.
    if constexpr (Strain < 4)
        return quickTricks<Strain>(pattern, leader, hands, remaining, limit, goal);
    else
        return quickTricksNoTrump(pattern, leader, hands, remaining, limit, goal);
}

// What the moves that did not cut off leave to the node's answer: the least
// value among them, the relevant cards they gathered, and per suit the cards
// still worth trying (a later group of a suit is searched only when it holds
// a card that mattered to an earlier refutation).
struct Refuted {
    // Every suit starts fully open, so the first group of each suit is always tried.
    std::uint16_t narrow[suitCount] = {fullSuit, fullSuit, fullSuit, fullSuit};
    int least = rankCount;
    CardSet relevant = 0;

    bool worthTrying(const SearchMove& m) const { return (m.group & narrow[m.suit]) != 0; }
    // A move refuted with value v; child is the relevant set of its search.
    void add(const SearchMove& m, int v, CardSet child) {
        const std::uint16_t word = suitOf(child, m.suit);
        // If the played card is not among the child's relevant cards in its suit, only those
        // relevant cards could change the answer, so the suit narrows to them. For example,
        // relevant {A,K} after a five was refuted leaves a later group {4,3} untried, while a
        // group holding the king is still searched.
        if (!(m.card & word)) narrow[m.suit] &= word;
        least = std::min(least, v);
        // When the group meets the relevant cards, the played card and every rank above it become
        // relevant as well.
        if (m.group & word) child |= suitSet(m.suit, ranksFrom(m.card));
        relevant |= child;
    }
};

}  // namespace search_detail

template <int Strain>
std::int8_t DDSolver::searchLead(std::int8_t target, int leader, CardSet* relevant) {
    using namespace search_detail;
    ++nodes;
    // A value below target means failure. Returning tl when it already falls short of target gives
    // that answer without a search.
    if (target <= 0) return 0;
    const int tl = cardsLeft >> 2;
    if (tl < target) return static_cast<std::int8_t>(tl);

    if (tl == 1) {
        int winSuit = -1;
        // With trumps left in a suit contract the highest trump wins, whatever is led. Otherwise
        // the leader's one card fixes the suit, and the scan finds it.
        if (Strain < 4 && suitOf(remaining, Strain)) winSuit = Strain;
        if (winSuit < 0) {
            const CardSet mine = remaining & hands.hands[leader];
            for (int s = 0; s < suitCount; ++s)
                if (suitOf(mine, s)) winSuit = s;
        }
        const std::uint16_t cards = suitOf(remaining, winSuit);
        const std::uint16_t win = highestRank(cards);
        // The winner's rank and those above it matter only when other cards of the suit are still
        // out.
        if (cards != win) *relevant |= suitSet(winSuit, ranksFrom(win));
        return (hands.sideCards[leader] & suitSet(winSuit, win)) ? 1 : 0;
    }

    CardSet quickPattern;
    const std::int8_t quick = quickTricksFor<Strain>(&quickPattern, leader, hands, remaining, tl, target);
    // With goal = target the count stops as soon as target is reached.
    if (quick >= target) {
        *relevant |= quickPattern;
        return quick;
    }
    {
        CardSet laterPattern;
        // laterTricks answers with a negative value when it cannot decide.
        const int later = laterTricks<Strain>(&laterPattern, leader, hands, remaining, suitLengthKey, target, tl);
        if (later >= 0) {
            *relevant |= laterPattern;
            return static_cast<std::int8_t>(later);
        }
    }

    TranspositionTable& table = tables[leader];
    const TranspositionTable::BucketRef bucket = table.findOrInsert(suitLengthKey);
    const CardSet N = normalForm(hands, remaining);
    {
        CardSet hit = 0;
        // lookup gives -1 when no stored bound settles target. Its hit is in normal form, and
        // ttPattern maps it back onto the actual cards.
        const std::int8_t v = table.lookup(bucket, N, target, &hit);
        if (v >= 0) {
            *relevant |= ttPattern(hit, N, remaining);
            return v;
        }
    }

    const CardSet actual = remaining;
    // From here until each return, remaining holds the normal form, so moves built from Ns are
    // played in normalised ranks. Both exits must restore actual.
    remaining = N;
    std::uint16_t Ns[suitCount];
    for (int s = 0; s < suitCount; ++s) Ns[s] = suitOf(N, s);
    const std::uint8_t cutSuit = table.bucket(bucket).bestSuit;
    const std::uint16_t cutGroup = table.bucket(bucket).bestGroup;
    SearchMove moves[maxMoves];
    SearchMove* end = ordering::leadMoves<Strain>(*this, leader, Ns, cutSuit, moves);
    if constexpr (Strain == 4) {
        // In no trump, the bucket's last cutting move, if its group is still among the cards, is
        // rotated to the front. The other moves keep their order.
        if (cutSuit != TTBucket::noSuit && (cutGroup & Ns[cutSuit])) {
            for (SearchMove* m = moves; m != end; ++m)
                if (m->suit == cutSuit && (m->group & cutGroup)) {
                    std::rotate(moves, m, m + 1);
                    break;
                }
        }
    }

    // The opponents refute by taking tl - target + 1 tricks: with tl = 5 and target = 3 they need
    // 3.
    const std::int8_t theirTarget = static_cast<std::int8_t>(tl - target + 1);
    Refuted refuted;
    for (SearchMove* m = moves; m != end; ++m) {
        if (!refuted.worthTrying(*m)) continue;
        CardSet child = 0;
        Trick trick;
        trick.open(m->suit, m->card);
        playCard(leader, m->suit, m->card);
        const std::int8_t v = searchSecond<Strain>(theirTarget, nextPlayer(leader), &child, &trick);
        undoCard(leader, m->suit, m->card);
        if (v < theirTarget) {
            CardSet pattern = N;
            // They fell short, so this lead makes tl - v. For example, v = 2 of 5 stores a lower
            // bound of 3, with the upper bound set to all the tricks left. pattern is masked by
            // child in place.
            table.storeLower(bucket, pattern, cardsLeft, child, static_cast<std::int8_t>(tl - v));
            TTBucket& b = table.bucket(bucket);
            b.bestGroup = m->group;
            b.bestSuit = m->suit;
            rememberBestGroup(leader, m->suit, Ns[m->suit], m->group);
            *relevant |= ttPattern(child, N, actual);
            remaining = actual;
            return static_cast<std::int8_t>(tl - v);
        }
        refuted.add(*m, v, child);
    }
    CardSet pattern = N;
    // No lead reached target. The side makes at most tl minus the fewest tricks any refutation
    // allowed, and that upper bound is stored over the cards the refutations used.
    table.storeUpper(bucket, pattern, refuted.relevant, static_cast<std::int8_t>(tl - refuted.least));
    *relevant |= ttPattern(refuted.relevant, N, actual);
    remaining = actual;
    return static_cast<std::int8_t>(tl - refuted.least);
}

}  // namespace kestrin
