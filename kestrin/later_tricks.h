#pragma once
// Later tricks: bounds on the leader's side at a trick start, read from who
// holds the top card of each suit, for the cases where that is sure.
//
// A side that must take every trick left can never let an opponent's top
// card win. An opponent who keeps the top card of a suit wins the first
// round of it, so all the side's tricks come from suits whose top card it
// holds, and such a suit gives at most as many tricks as the longer of the
// side's two holdings (every round it wins takes a card from that hand).
// While trumps are left, an opponent's top trump wins a trick whatever
// happens. A side without trumps loses a trick for each trump in the opponents'
// longer trump holding, as each is played to a trick of its own.
#include <algorithm>
#include <cstdint>

#include "kestrin/card.h"
#include "kestrin/prepared_hands.h"

namespace kestrin {

// The leader's side needs target of tricksLeft (at least 2) tricks. Returns
// -1 when the holders of the top cards settle nothing, else a value that
// answers the target (tricksLeft - 1 or less for a failure, 1 for a success)
// and sets *pattern to the cards it rests on.
template <int Strain>
inline int laterTricks(CardSet* pattern, int leader, PreparedHands& hands, CardSet remaining,
                       std::uint64_t lengthKey, int target, int tricksLeft) {
    const CardSet ours = hands.sideCards[leader];
    const int lho = (leader + 1) & 3, partner = (leader + 2) & 3, rho = (leader + 3) & 3;
    if constexpr (Strain < 4) {
        const std::uint16_t trumps = suitOf(remaining, Strain);
        if (trumps) {
            const std::uint16_t top = highestRank(trumps);
            const bool ourTop = (ours & suitSet(Strain, top)) != 0;
            if (target == tricksLeft && !ourTop) {
                *pattern = suitSet(Strain, ranksFrom(top));
                return tricksLeft - 1;
            }
            if (target == 1 && ourTop) {
                *pattern = suitSet(Strain, ranksFrom(top));
                return 1;
            }
            if (!(trumps & suitOf(ours, Strain))) {
                const int theirs =
                    std::max(keyedSuitLength(lengthKey, lho, Strain), keyedSuitLength(lengthKey, rho, Strain));
                if (tricksLeft - theirs < target) {
                    *pattern = 0;
                    return tricksLeft - theirs;
                }
            }
            return -1;
        }
    }
    // No trumps in play: the side that needs every trick is the leader's
    // side for the highest target and the opponents for a target of 1.
    const bool weNeedAll = target == tricksLeft;
    if (!weNeedAll && target != 1) return -1;
    const int a = weNeedAll ? leader : lho, b = weNeedAll ? partner : rho;
    int reach = 0;
    CardSet theirTops = 0;
    for (int s = 0; s < suitCount; ++s) {
        const std::uint16_t cards = suitOf(remaining, s);
        if (!cards) continue;
        const std::uint16_t top = highestRank(cards);
        const bool ourTop = (ours & suitSet(s, top)) != 0;
        if (ourTop == weNeedAll)
            reach += std::max(keyedSuitLength(lengthKey, a, s), keyedSuitLength(lengthKey, b, s));
        else
            theirTops |= suitSet(s, ranksFrom(top));
    }
    if (reach >= tricksLeft) return -1;
    *pattern = theirTops;
    return weNeedAll ? tricksLeft - 1 : 1;
}

}  // namespace kestrin
