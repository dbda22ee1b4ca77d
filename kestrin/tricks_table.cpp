// Tricks of every strain from the current position, on a private copy.
#include <memory>

#include "kestrin/dd_solver.h"

namespace kestrin {

bool DDSolver::tricksTable(std::uint32_t out[strainCount], int player, const Card* trickCards) const {
    // The copy re-prepares its (lazily filled) tables instead of copying them.
    auto copy = std::make_unique<DDSolver>();
    copy->hands.hands = hands.hands;
    copy->hands.prepare();
    const int n = cardCount(remaining & hands.hands[(player + 3) & 3]);
    const int inTrick = cardsInTrick();
    for (int s = 0; s < strainCount; ++s) {
        copy->setTrump(s);
        copy->remaining = remaining;
        copy->suitLengthKey = suitLengthKey;
        copy->cardsLeft = cardsLeft;
        if (inTrick == 0) {
            out[s] = 0;
            for (int j = 1; j <= 4; ++j) {
                const int v = copy->maxTricks(j & 3, nullptr, -1);
                out[s] |= static_cast<std::uint32_t>(n - v) << (8 * (j - 1));
            }
        } else {
            Trick trick{};
            trick.fromCards(s, trickCards, trickCards + inTrick);
            out[s] = static_cast<std::uint32_t>(copy->maxTricks(player, &trick, -1));
        }
    }
    return inTrick == 0;
}

}  // namespace kestrin
