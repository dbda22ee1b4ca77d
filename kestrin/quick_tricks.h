#pragma once
// Quick tricks: what the side on lead cashes at once, suit after suit in a
// fixed order, read from the prepared cashing records (never a search).
#include <cstdint>

#include "kestrin/prepared_hands.h"
#include "kestrin/suit_tables.h"

namespace kestrin {

namespace detail {
// Card count by table: cheaper here than the bit-parallel count.
inline int cardsIn(std::uint16_t mask) { return suitCountTable[mask]; }

// One cashing step of suit s from *hand with *rounds left.
inline int cashSuit(PreparedHands& hands, int s, std::uint16_t cards, int* hand, int* rounds,
                    CardSet* pattern) {
    QuickTrickRecord rec = hands.cashRecords(*hand, s, cards);
    if (*rounds < rec.rounds) rec = hands.cashRecords(*hand, s, hands.roundLimited(s, cards, *rounds));
    *rounds -= rec.rounds;
    *pattern = withSuit(*pattern, s, rec.relevant);
    *hand = rec.endHand;
    return rec.tricks;
}
}  // namespace detail

// Clubs, diamonds, hearts, spades cashed in turn from the leader.
inline std::int8_t quickTricksNoTrump(CardSet* pattern, int leader, PreparedHands& hands,
                                      CardSet remaining, int roundLimit, int goal = rankCount + 1) {
    int hand = leader, rounds = roundLimit, tricks = 0;
    *pattern = 0;
    for (int s = 0; s < suitCount && tricks < goal; ++s)
        tricks += detail::cashSuit(hands, s, suitOf(remaining, s), &hand, &rounds, pattern);
    return static_cast<std::int8_t>(tricks);
}

// Trumps first, then the next suits cyclically; side suits are cut to the
// rounds a ruffing opponent (one with trumps left after ours) can follow.
template <int Trump>
std::int8_t quickTricks(CardSet* pattern, int leader, PreparedHands& hands, CardSet remaining,
                        int roundLimit, int goal = rankCount + 1) {
    *pattern = 0;
    const std::uint16_t trumps = suitOf(remaining, Trump);
    const QuickTrickRecord top = hands.cashRecords(leader, Trump, trumps);
    const int trumpTricks = top.tricks;
    *pattern = suitSet(Trump, top.relevant);
    int hand = top.endHand;
    int rounds = roundLimit - top.rounds;
    const int lho = (hand + 1) & 3, rho = (hand + 3) & 3;
    const bool lhoThreat = detail::cardsIn(trumps & hands.suitOfHand(lho, Trump)) > trumpTricks;
    const bool rhoThreat = detail::cardsIn(trumps & hands.suitOfHand(rho, Trump)) > trumpTricks;
    int tricks = trumpTricks;
    if (!lhoThreat && !rhoThreat) {
        for (int i = 1; i < suitCount && tricks < goal; ++i) {
            const int s = (Trump + i) & 3;
            tricks += detail::cashSuit(hands, s, suitOf(remaining, s), &hand, &rounds, pattern);
        }
        return static_cast<std::int8_t>(tricks);
    }
    for (int i = 1; i < suitCount && tricks < goal; ++i) {
        const int s = (Trump + i) & 3;
        const std::uint16_t cards = suitOf(remaining, s);
        QuickTrickRecord rec = hands.cashRecords(hand, s, cards);
        if (rec.tricks == 0) continue;
        int shortest = rankCount;
        if (lhoThreat) shortest = std::min(shortest, detail::cardsIn(cards & hands.suitOfHand(lho, s)));
        if (rhoThreat) shortest = std::min(shortest, detail::cardsIn(cards & hands.suitOfHand(rho, s)));
        if (shortest < rec.tricks) rec = hands.cashRecords(hand, s, hands.roundLimited(s, cards, shortest));
        if (rounds < rec.rounds) rec = hands.cashRecords(hand, s, hands.roundLimited(s, cards, rounds));
        tricks += rec.tricks;
        rounds -= rec.rounds;
        *pattern = withSuit(*pattern, s, rec.relevant);
        hand = rec.endHand;
    }
    return static_cast<std::int8_t>(tricks);
}

}  // namespace kestrin
