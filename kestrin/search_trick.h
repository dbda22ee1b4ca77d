#pragma once
// The search nodes for the second, third and fourth card of a trick, once
// per strain. Included by search.cpp only.
#include "kestrin/search_lead.h"

namespace kestrin {

namespace search_detail {

enum class Seat { Second, Third, Fourth };

// The groups player h may play to the trick, in search order.
template <int Strain, Seat Hand>
SearchMove* trickMoves(const DDSolver& solver, int h, const Trick& trick, SearchMove* out) {
    const PreparedHands& hands = solver.hands;
    const CardSet remaining = solver.remaining;
    const int led = trick.suitLed;
    const std::uint16_t suitCards = suitOf(remaining, led);
    std::uint16_t follow = suitCards & hands.suitOfHand(h, led);
    const bool ourBest = (hands.sideCards[h] & suitSet(trick.winningSuit, trick.best)) != 0;
    if (!follow) {
        const CardSet mine = remaining & hands.hands[h];
        const CardSet othersSet = (remaining & ~hands.hands[h]) | suitSet(trick.winningSuit, trick.best);
        std::uint16_t playable[4], others[4];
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
                    const std::uint16_t fourth = suitCards & hands.suitOfHand((h + 2) & 3, led);
                    const std::uint16_t third = suitCards & hands.suitOfHand((h + 1) & 3, led);
                    ruff = fourth < (third | trick.best);
                } else if constexpr (Hand == Seat::Third) {
                    const std::uint16_t fourth = suitCards & hands.suitOfHand((h + 1) & 3, led);
                    ruff = !ourBest || trick.best < fourth;
                } else {
                    ruff = !ourBest;
                }
                if (ruff)
                    for (int i = 0; i < 3; ++i)
                        if (suit[i] == Strain) count[i] += 100;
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
    if constexpr (Hand != Seat::Fourth) nextTop = highestRank(suitCards & hands.suitOfHand((h + 1) & 3, led));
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

}  // namespace search_detail

template <int Strain>
std::int8_t DDSolver::searchInTrick(int inTrick, std::int8_t target, int player, CardSet* relevant,
                                    const Trick* trick) {
    switch (inTrick) {
    case 0: return searchLead<Strain>(target, player, relevant);
    case 1: return searchSecond<Strain>(target, player, relevant, trick);
    case 2: return searchThird<Strain>(target, player, relevant, trick);
    default: return searchFourth<Strain>(target, player, relevant, trick);
    }
}

// Second and third hand share their search; only the move order differs.
#define KESTRIN_FOLLOW_NODE(NAME, SEAT, NEXT)                                                              \
    template <int Strain>                                                                                  \
    std::int8_t DDSolver::NAME(std::int8_t target, int h, CardSet* relevant, const Trick* trick) {         \
        using namespace search_detail;                                                                     \
        ++nodes;                                                                                           \
        const int tl = (cardsLeft + 3) >> 2;                                                               \
        if (target <= 0) return 0;                                                                         \
        if (target > tl) return static_cast<std::int8_t>(tl);                                              \
        SearchMove moves[maxMoves];                                                                        \
        SearchMove* end = trickMoves<Strain, SEAT>(*this, h, *trick, moves);                               \
        const std::int8_t theirTarget = static_cast<std::int8_t>(tl + 1 - target);                         \
        std::uint16_t narrow[4] = {fullSuit, fullSuit, fullSuit, fullSuit};                                \
        int least = rankCount;                                                                             \
        CardSet acc = 0;                                                                                   \
        for (SearchMove* m = moves; m != end; ++m) {                                                       \
            if (!(m->group & narrow[m->suit])) continue;                                                   \
            CardSet child = 0;                                                                             \
            Trick next = *trick;                                                                           \
            next.play(Strain, m->suit, m->card);                                                           \
            playCard(h, m->suit, m->card);                                                                 \
            const std::int8_t v = NEXT<Strain>(theirTarget, (h + 1) & 3, &child, &next);                  \
            undoCard(h, m->suit, m->card);                                                                 \
            if (v < theirTarget) {                                                                         \
                *relevant |= child;                                                                        \
                return static_cast<std::int8_t>(tl - v);                                                   \
            }                                                                                              \
            const std::uint16_t word = suitOf(child, m->suit);                                             \
            if (!(m->card & word)) narrow[m->suit] &= word;                                                \
            least = std::min<int>(least, v);                                                               \
            if (m->group & word) child |= suitSet(m->suit, ranksFrom(m->card));                            \
            acc |= child;                                                                                  \
        }                                                                                                  \
        *relevant |= acc;                                                                                  \
        return static_cast<std::int8_t>(tl - least);                                                       \
    }

KESTRIN_FOLLOW_NODE(searchSecond, Seat::Second, searchThird)
KESTRIN_FOLLOW_NODE(searchThird, Seat::Third, searchFourth)
#undef KESTRIN_FOLLOW_NODE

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
    SearchMove* end = trickMoves<Strain, Seat::Fourth>(*this, h, *trick, moves);

    // The first tricks have the largest subtrees: settle them by quick
    // tricks and table bounds before searching anything.
    constexpr int prePassCards = 36;
    if (cardsLeft > prePassCards) {
        for (SearchMove* m = moves; m != end; ++m) {
            Trick next = *trick;
            next.play(Strain, m->suit, m->card);
            playCard(h, m->suit, m->card);
            const int w = holderOf(next.winningSuit, next.best);
            const bool ours = ((w ^ h) & 1) == 0;
            const int x = ours ? target - 1 : spare;
            CardSet child = 0;
            int value = -1;
            if (x <= 0) {
                value = 0;
            } else if (x > after) {
                value = after;
            } else {
                CardSet pattern;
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
                const int v = ours ? after - value : value + 1;
                if (v < spare + 1) {
                    if (next.followed) *relevant |= suitSet(next.winningSuit, ranksFrom(next.best));
                    *relevant |= child;
                    return static_cast<std::int8_t>(tl - v);
                }
            }
        }
    }

    int least = rankCount;
    CardSet acc = 0;
    for (SearchMove* m = moves; m != end; ++m) {
        Trick next = *trick;
        next.play(Strain, m->suit, m->card);
        playCard(h, m->suit, m->card);
        const int w = holderOf(next.winningSuit, next.best);
        const bool ours = ((w ^ h) & 1) == 0;
        CardSet child = 0;
        int v;
        if (ours)
            v = after - searchLead<Strain>(static_cast<std::int8_t>(target - 1), w, &child);
        else
            v = searchLead<Strain>(static_cast<std::int8_t>(spare), w, &child) + 1;
        if (next.followed) *relevant |= suitSet(next.winningSuit, ranksFrom(next.best));
        undoCard(h, m->suit, m->card);
        if (v < spare + 1) {
            *relevant |= child;
            return static_cast<std::int8_t>(tl - v);
        }
        least = std::min(least, v);
        const std::uint16_t word = suitOf(child, m->suit);
        if (m->group & word) child |= suitSet(m->suit, ranksFrom(m->card));
        acc |= child;
    }
    *relevant |= acc;
    return static_cast<std::int8_t>(tl - least);
}

}  // namespace kestrin
