// The search nodes, instantiated once per strain, and their entries.
#include "kestrin/search_trick.h"

namespace kestrin {

// Explicit instantiations of every node template for strains 0 to 4, where 4 is no trump (see
// quickTricksFor); other units reach these nodes only through the two dispatchers below, which
// pick from these five.
#define KESTRIN_INSTANTIATE(T)                                                                                \
    template std::int8_t DDSolver::searchInTrick<T>(int, std::int8_t, int, CardSet*, const Trick*);          \
    template std::int8_t DDSolver::searchLead<T>(std::int8_t, int, CardSet*);                                \
    template std::int8_t DDSolver::searchSecond<T>(std::int8_t, int, CardSet*, const Trick*);                \
    template std::int8_t DDSolver::searchThird<T>(std::int8_t, int, CardSet*, const Trick*);                 \
    template std::int8_t DDSolver::searchFourth<T>(std::int8_t, int, CardSet*, const Trick*);
KESTRIN_INSTANTIATE(0)
KESTRIN_INSTANTIATE(1)
KESTRIN_INSTANTIATE(2)
KESTRIN_INSTANTIATE(3)
KESTRIN_INSTANTIATE(4)
#undef KESTRIN_INSTANTIATE

std::int8_t DDSolver::searchFromLead(std::int8_t target, int leader, CardSet* relevant) {
    // Turns the runtime strain into the template argument once per call. Any trump value outside 0
    // to 3 falls to the default and is searched as no trump.
    switch (trump) {
    case 0: return searchLead<0>(target, leader, relevant);
    case 1: return searchLead<1>(target, leader, relevant);
    case 2: return searchLead<2>(target, leader, relevant);
    case 3: return searchLead<3>(target, leader, relevant);
    default: return searchLead<4>(target, leader, relevant);
    }
}

std::int8_t DDSolver::search(int inTrick, std::int8_t target, int player, CardSet* relevant, const Trick* trick) {
    switch (trump) {
    case 0: return searchInTrick<0>(inTrick, target, player, relevant, trick);
    case 1: return searchInTrick<1>(inTrick, target, player, relevant, trick);
    case 2: return searchInTrick<2>(inTrick, target, player, relevant, trick);
    case 3: return searchInTrick<3>(inTrick, target, player, relevant, trick);
    default: return searchInTrick<4>(inTrick, target, player, relevant, trick);
    }
}

// Only clubs are looked at. The highest remaining club wins, and the result is whether the
// player's side holds it. When other clubs are still out, the ranks from that top club up to the
// ace are marked relevant, since they are what decide the trick.
bool DDSolver::topCardWinsLastTrick(int player, std::uint16_t* relevantClubs) const {
    const std::uint16_t clubs = suitOf(remaining, Clubs);
    const std::uint16_t top = highestRank(clubs);
    if (clubs != top) *relevantClubs |= ranksFrom(top);
    return (hands.sideCards[player] & suitSet(Clubs, top)) != 0;
}

}  // namespace kestrin
