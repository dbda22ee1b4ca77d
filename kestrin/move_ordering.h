#pragma once
// Move ordering of the search nodes: the order in which a leader tries its
// suits and groups, and in which a following player tries its cards. The
// one-deal search and the two-deal search build their North-South lists here,
// so that a change to the order reaches both.
#include <algorithm>
#include <cstdint>

#include "kestrin/dd_solver.h"
#include "kestrin/move_groups.h"
#include "kestrin/suit_tables.h"

namespace kestrin {

namespace ordering {

// Lead scoring: weight of partner's and leader's holdings, bonus for the
// suit of the last cut-off, penalty for leading into a ruff.
constexpr int partnerWeight = 5;
constexpr int leaderWeight = 4;
constexpr int cutOffSuitBonus = 250;
constexpr int ruffPenalty = 500;
// Added to the trump count of a void player when ruffing may win the trick,
// so that trumps come before every discard.
constexpr int ruffBonus = 100;

// The leader's moves, suits by score and within a suit the remembered
// cut-off group, then the top group, then the others from the lowest up.
// holding[s] is the suit's remaining cards as the caller searches them (the
// normal form at a one-deal lead, the cards as they are in the two-deal
// search); cutSuit gets the bonus (TTBucket::noSuit for none).
template <int Strain>
SearchMove* leadMoves(DDSolver& solver, int leader, const std::uint16_t holding[suitCount], int cutSuit,
                      SearchMove* out) {
    PreparedHands& hands = solver.hands;
    const int lho = nextPlayer(leader), partner = partnerOf(leader), rho = previousPlayer(leader);
    std::uint16_t L[suitCount], X[suitCount], P[suitCount], Y[suitCount];
    for (int s = 0; s < suitCount; ++s) {
        L[s] = holding[s] & hands.suitOfHand(leader, s);
        X[s] = holding[s] & hands.suitOfHand(lho, s);
        P[s] = holding[s] & hands.suitOfHand(partner, s);
        Y[s] = holding[s] & hands.suitOfHand(rho, s);
    }

    // Suits scored in the order trump, then cyclically; stable sort, best first.
    struct Scored {
        int score;
        int suit;
    };
    Scored order[suitCount];
    int suits = 0;
    const int firstSuit = Strain < 4 ? Strain : 0;
    for (int i = 0; i < suitCount; ++i) {
        const int s = (firstSuit + i) & 3;
        if (!L[s]) continue;
        int score = partnerWeight * (suitOrderWeight[P[s]] - opponentOrderWeight[Y[s]]) +
                    leaderWeight * (suitOrderWeight[L[s]] - opponentOrderWeight[X[s]]) +
                    hands.cashRecords(leader, s, holding[s]).score;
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

    for (int i = 0; i < suits; ++i) {
        const int s = order[i].suit;
        std::uint16_t mine = L[s];
        const std::uint16_t remembered = solver.rememberedGroup(leader, s, holding[s]) & mine;
        if (remembered) {
            *out++ = {lowestRank(remembered), remembered, static_cast<std::uint8_t>(s)};
            mine &= static_cast<std::uint16_t>(~remembered);
        }
        if (!mine) continue;
        SearchMove* first = out;
        appendSuitMovesAt(static_cast<std::uint8_t>(s), &out, &mine, static_cast<std::uint16_t>(holding[s] & ~L[s]));
        // Highest group first, then the others from the lowest up.
        std::rotate(first, out - 1, out);
    }
    return out;
}

// The groups player h may play to the trick, in search order.
template <int Strain, Seat Hand>
SearchMove* followMoves(const DDSolver& solver, int h, const Trick& trick, SearchMove* out) {
    const PreparedHands& hands = solver.hands;
    const CardSet remaining = solver.remaining;
    const int led = trick.suitLed;
    const std::uint16_t suitCards = suitOf(remaining, led);
    std::uint16_t follow = suitCards & hands.suitOfHand(h, led);
    const bool ourBest = (hands.sideCards[h] & suitSet(trick.winningSuit, trick.best)) != 0;
    if (!follow) {
        // Void: the lowest card of the longest suit first, trumps ahead
        // when ruffing may win the trick.
        const CardSet mine = remaining & hands.hands[h];
        const CardSet othersSet = (remaining & ~hands.hands[h]) | suitSet(trick.winningSuit, trick.best);
        std::uint16_t playable[suitCount], others[suitCount];
        for (int s = 0; s < suitCount; ++s) {
            playable[s] = suitOf(mine, s);
            others[s] = suitOf(othersSet, s);
        }
        std::uint8_t suit[3];
        int count[3];
        for (int i = 0; i < 3; ++i) {
            suit[i] = static_cast<std::uint8_t>((led + 1 + i) & 3);
            count[i] = suitLength(playable[suit[i]]);
        }
        if constexpr (Strain < 4) {
            if (playable[Strain]) {
                bool ruff;
                if constexpr (Hand == Seat::Second) {
                    const std::uint16_t fourth = suitCards & hands.suitOfHand(partnerOf(h), led);
                    const std::uint16_t third = suitCards & hands.suitOfHand(nextPlayer(h), led);
                    ruff = fourth < (third | trick.best);
                } else if constexpr (Hand == Seat::Third) {
                    const std::uint16_t fourth = suitCards & hands.suitOfHand(nextPlayer(h), led);
                    ruff = !ourBest || trick.best < fourth;
                } else {
                    ruff = !ourBest;
                }
                if (ruff)
                    for (int i = 0; i < 3; ++i)
                        if (suit[i] == Strain) count[i] += ruffBonus;
            }
        }
        // Stable sort of three by count, highest first.
        for (int i = 1; i < 3; ++i)
            for (int k = i; k > 0 && count[k - 1] < count[k]; --k) {
                std::swap(count[k - 1], count[k]);
                std::swap(suit[k - 1], suit[k]);
            }
        appendMoveGroups(&out, playable, others, suit[0], suit[1], suit[2]);
        return out;
    }
    std::uint16_t others = suitCards & static_cast<std::uint16_t>(~follow);
    // Writes the lowest group of `cards` as the next move; returns its cards.
    const auto lowestGroupFirst = [&out, &others, led](std::uint16_t cards) {
        SearchMove& m = *out++;
        firstSuitGroup(&m.card, &m.group, &cards, others);
        m.suit = static_cast<std::uint8_t>(led);
        return m.group;
    };
    // Second and third hand: a card the next player (an opponent) can top
    // does not win the trick. nextTop is that player's top card of the suit
    // led; 0 for the fourth hand, whom nobody follows.
    std::uint16_t nextTop = 0;
    if constexpr (Hand != Seat::Fourth) nextTop = highestRank(suitCards & hands.suitOfHand(nextPlayer(h), led));
    if (!ourBest && trick.winningSuit == led && follow > trick.best) {
        std::uint16_t high = follow & ranksAbove(trick.best);
        std::uint16_t low = follow & static_cast<std::uint16_t>(trick.best - 1);
        // The cheapest card that holds the trick against the next player
        // comes first, then the cheapest card that beats `best`.
        const std::uint16_t sure = high & ranksAbove(nextTop);
        if (sure && lowestRank(high) < nextTop) high &= static_cast<std::uint16_t>(~lowestGroupFirst(sure));
        high &= static_cast<std::uint16_t>(~lowestGroupFirst(high));
        if (low) appendSuitMovesAt(static_cast<std::uint8_t>(led), &out, &low, others);
        if (high) appendSuitMovesAt(static_cast<std::uint8_t>(led), &out, &high, others);
        return out;
    }
    if (trick.winningSuit == led) others |= trick.best;
    if (ourBest && trick.winningSuit == led && nextTop > trick.best) {
        // Partner's card would be topped: the cheapest card above the next
        // player's first.
        const std::uint16_t sure = follow & ranksAbove(nextTop);
        if (sure) {
            follow &= static_cast<std::uint16_t>(~lowestGroupFirst(sure));
            if (!follow) return out;
        }
    }
    appendSuitMovesAt(static_cast<std::uint8_t>(led), &out, &follow, others);
    return out;
}

}  // namespace ordering

}  // namespace kestrin
