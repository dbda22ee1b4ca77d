#pragma once
// The search node at the start of a trick, once per strain. Included by
// search.cpp only, which instantiates it for the five strains.
#include <algorithm>
#include <climits>

#include "kestrin/dd_solver.h"
#include "kestrin/later_tricks.h"
#include "kestrin/move_groups.h"
#include "kestrin/quick_tricks.h"
#include "kestrin/suit_tables.h"

namespace kestrin {

namespace search_detail {

// Lead ordering: weight of partner's and leader's holdings, bonus for the
// suit of the last cut-off, penalty for leading into a ruff.
constexpr int partnerWeight = 5;
constexpr int leaderWeight = 4;
constexpr int cutOffSuitBonus = 250;
constexpr int ruffPenalty = 500;

inline CardSet normalForm(const PreparedHands& hands, CardSet cards) {
    CardSet n = 0;
    for (int s = 0; s < suitCount; ++s) n |= suitSet(s, hands.relativeRanks(s, suitOf(cards, s)));
    return n;
}
template <int Strain>
inline std::int8_t quickTricksFor(CardSet* pattern, int leader, const PreparedHands& hands, CardSet remaining,
                                  int limit, int goal) {
    if constexpr (Strain < 4)
        return quickTricks<Strain>(pattern, leader, hands, remaining, limit, goal);
    else
        return quickTricksNoTrump(pattern, leader, hands, remaining, limit, goal);
}

}  // namespace search_detail

template <int Strain>
std::int8_t DDSolver::searchLead(std::int8_t target, int leader, CardSet* relevant) {
    using namespace search_detail;
    ++nodes;
    if (target <= 0) return 0;
    const int tl = cardsLeft >> 2;
    if (tl < target) return static_cast<std::int8_t>(tl);

    if (tl == 1) {
        int winSuit = -1;
        if (Strain < 4 && suitOf(remaining, Strain)) winSuit = Strain;
        if (winSuit < 0) {
            const CardSet mine = remaining & hands.hands[leader];
            for (int s = 0; s < suitCount; ++s)
                if (suitOf(mine, s)) winSuit = s;
        }
        const std::uint16_t cards = suitOf(remaining, winSuit);
        const std::uint16_t win = highestRank(cards);
        if (cards != win) *relevant |= suitSet(winSuit, ranksFrom(win));
        return (hands.sideCards[leader] & suitSet(winSuit, win)) ? 1 : 0;
    }

    CardSet quickPattern;
    const std::int8_t quick = quickTricksFor<Strain>(&quickPattern, leader, hands, remaining, tl, target);
    if (quick >= target) {
        *relevant |= quickPattern;
        return quick;
    }
    {
        CardSet laterPattern;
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
        const std::int8_t v = table.lookup(bucket, N, target, &hit);
        if (v >= 0) {
            *relevant |= ttPattern(hit, N, remaining);
            return v;
        }
    }

    const CardSet actual = remaining;
    remaining = N;
    const int lho = (leader + 1) & 3, partner = (leader + 2) & 3, rho = (leader + 3) & 3;
    std::uint16_t L[4], X[4], P[4], Y[4], Ns[4];
    for (int s = 0; s < suitCount; ++s) {
        Ns[s] = suitOf(N, s);
        L[s] = Ns[s] & hands.suitOfHand(leader, s);
        X[s] = Ns[s] & hands.suitOfHand(lho, s);
        P[s] = Ns[s] & hands.suitOfHand(partner, s);
        Y[s] = Ns[s] & hands.suitOfHand(rho, s);
    }
    const std::uint8_t cutSuit = table.bucket(bucket).bestSuit;
    const std::uint16_t cutGroup = table.bucket(bucket).bestGroup;

    // Suits scored in the order trump, then cyclically; stable sort, best first.
    struct Scored {
        int score;
        int suit;
    };
    Scored order[suitCount + 1];
    int suits = 0;
    const int firstSuit = Strain < 4 ? Strain : 0;
    for (int i = 0; i < suitCount; ++i) {
        const int s = (firstSuit + i) & 3;
        if (!L[s]) continue;
        int score = partnerWeight * (suitOrderWeight[P[s]] - opponentOrderWeight[Y[s]]) +
                    leaderWeight * (suitOrderWeight[L[s]] - opponentOrderWeight[X[s]]) +
                    hands.cashRecords(leader, s, Ns[s]).score;
        if (s == cutSuit) score += cutOffSuitBonus;
        if constexpr (Strain < 4) {
            if (s == Strain) {
                if (!X[Strain] && !Y[Strain]) score -= ruffPenalty;
            } else {
                if (!X[s] && X[Strain]) score -= ruffPenalty;
                if (!Y[s] && Y[Strain]) score -= ruffPenalty;
            }
        }
        int k = suits++;
        while (k > 0 && order[k - 1].score < score) {
            order[k] = order[k - 1];
            --k;
        }
        order[k] = {score, s};
    }

    SearchMove moves[maxMoves];
    SearchMove* end = moves;
    for (int i = 0; i < suits; ++i) {
        const int s = order[i].suit;
        std::uint16_t mine = L[s];
        const std::uint16_t remembered = bestGroup[leader][s][Ns[s]] & mine;
        if (remembered) {
            *end++ = {lowestRank(remembered), remembered, static_cast<std::uint8_t>(s)};
            mine &= static_cast<std::uint16_t>(~remembered);
        }
        if (!mine) continue;
        SearchMove* first = end;
        appendSuitMovesAt(static_cast<std::uint8_t>(s), &end, &mine, static_cast<std::uint16_t>(Ns[s] & ~L[s]));
        // Highest group first, then the others from the lowest up.
        std::rotate(first, end - 1, end);
    }
    if constexpr (Strain == 4) {
        if (cutSuit != TTBucket::noSuit && (cutGroup & Ns[cutSuit])) {
            for (SearchMove* m = moves; m != end; ++m)
                if (m->suit == cutSuit && (m->group & cutGroup)) {
                    std::rotate(moves, m, m + 1);
                    break;
                }
        }
    }

    const std::int8_t theirTarget = static_cast<std::int8_t>(tl - target + 1);
    std::uint16_t narrow[4] = {fullSuit, fullSuit, fullSuit, fullSuit};
    int least = rankCount;
    CardSet acc = 0;
    for (SearchMove* m = moves; m != end; ++m) {
        if (!(m->group & narrow[m->suit])) continue;
        CardSet child = 0;
        Trick trick;
        trick.open(m->suit, m->card);
        playCard(leader, m->suit, m->card);
        const std::int8_t v = searchSecond<Strain>(theirTarget, lho, &child, &trick);
        undoCard(leader, m->suit, m->card);
        if (v < theirTarget) {
            CardSet pattern = N;
            table.storeLower(bucket, pattern, cardsLeft, child, static_cast<std::int8_t>(tl - v));
            TTBucket& b = table.bucket(bucket);
            b.bestGroup = m->group;
            b.bestSuit = m->suit;
            rememberBestGroup(leader, m->suit, Ns[m->suit], m->group);
            *relevant |= ttPattern(child, N, actual);
            remaining = actual;
            return static_cast<std::int8_t>(tl - v);
        }
        const std::uint16_t word = suitOf(child, m->suit);
        if (!(m->card & word)) narrow[m->suit] &= word;
        least = std::min<int>(least, v);
        if (m->group & word) child |= suitSet(m->suit, ranksFrom(m->card));
        acc |= child;
    }
    CardSet pattern = N;
    table.storeUpper(bucket, pattern, acc, static_cast<std::int8_t>(tl - least));
    *relevant |= ttPattern(acc, N, actual);
    remaining = actual;
    return static_cast<std::int8_t>(tl - least);
}

}  // namespace kestrin
