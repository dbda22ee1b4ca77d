// How likely the defenders' cards played so far are in one dealt layout.
//
// The first quickCards cards are weighed as if each defender picked
// uniformly among its legal cards; later ones favour double-dummy best play,
// more strongly the later in the play the card falls.
#include <algorithm>
#include <limits>

#include "analysis/single_dummy_problem.h"
#include "analysis/single_dummy_solver.h"
#include "kestrin/dd_solver.h"

namespace {

// Start of the running product: large, so that long histories stay clear of
// the double's underflow for longer.
constexpr double kStartWeight = 1073741824.0;  // 2^30
constexpr int kWholePack = 52;
// Added to the number of cards played for the weight of a best group.
constexpr int kBestGroupBonus = 2;
int cardsHeld(std::uint64_t key, int seat) {
    int total = 0;
    for (int s = 0; s < kestrin::suitCount; ++s) total += kestrin::keyedSuitLength(key, seat, s);
    return total;
}

// Factor of the double-dummy model for the card a defender played.
double bestPlayFactor(kestrin::DDSolver& solver, const kestrin::Trick& trick, int seat, kestrin::Card card) {
    kestrin::RootMoveList groups;
    buildRootMoves(solver, trick, seat, groups);
    if (groups.empty()) return 1.0;  // the deal disagrees with the history
    const kestrin::Move* best = solver.tricksForMoves(seat, &trick, groups.moves, groups.end);
    const double bestWeight = (kWholePack - solver.cardsLeft) + kBestGroupBonus;
    double total = 0;
    double played = 0;
    for (const kestrin::Move* g = groups.moves; g != groups.end; ++g) {
        double w = bestWeight;
        if (g->value != best->value) {
            const int d = static_cast<std::int8_t>(best->value - g->value);
            w = 2.0 / (d + 1);
        }
        total += kestrin::bitCount(g->group) * w;
        if (g->suit == card.suit && (g->group & card.rank)) played = w;
    }
    return total > 0 ? played / total : 1.0;
}

}  // namespace

long double SingleDummyProblem::historyWeight(kestrin::DDSolver& solver, std::int8_t quickCards) const {
    const int n = static_cast<int>(played.size());
    const int m = std::min(std::max<int>(quickCards, 0), n);
    double w = kStartWeight;
    for (int i = 0; i < n; ++i) {
        const kestrin::Card card = played[i];
        const int seat = seatOfCard(i);
        const int inTrick = i & 3;
        if (seat & 1) {
            if (i < m) {
                int choices = 0;
                if (inTrick != 0)
                    choices = kestrin::keyedSuitLength(solver.suitLengthKey, seat, played[i - inTrick].suit);
                if (choices == 0) choices = cardsHeld(solver.suitLengthKey, seat);
                if (choices > 0) w /= choices;  // 0 only for a deal that disagrees with the history
            } else {
                kestrin::Trick trick{};
                trick.fromCards(trump, played.data() + (i - inTrick), played.data() + i);
                w *= bestPlayFactor(solver, trick, seat, card);
            }
        }
        solver.playCard(seat, card.suit, card.rank);
    }
    // A vanishing product must still leave the deal a positive weight.
    return w > 0 ? w : std::numeric_limits<double>::denorm_min();
}
