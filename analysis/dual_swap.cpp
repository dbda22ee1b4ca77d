#include "analysis/dual_swap.h"

using kestrin::DDSolver;
using kestrin::Hands;

std::string DualSolverSwap::name() const { return "Dual Swap"; }

void DualSolverSwap::calculateInThread(Results& table, unsigned& samples, TimerBase& timer, unsigned seed) {
    // With nothing to exchange (no unknown card, or every unknown card bound
    // for one hidden hand) the deals are independent draws of the plain loop.
    if (problem->currentUnknown() == 0 || problem->need(kestrin::East) == 0 ||
        problem->need(kestrin::West) == 0) {
        DualSolverSD::calculateInThread(table, samples, timer, seed);
        return;
    }
    CalculationFrame frame(*problem, *factory, seed);
    std::deque<DealSolver> kept;
    kept.push_back(dealtSolver(*frame.dealer));
    kestrin::RootMoveList moves;
    buildRootMoves(*kept.back(), frame.trick, frame.hand, moves);

    const CardsDealer::Modifier swapModifier = [this, &kept](Hands& hands, CardsDealer& dealer) {
        const DDSolver& anchor = *kept.front();
        hands[kestrin::West] = anchor.remaining & anchor.hands.hands[kestrin::West];
        hands[kestrin::East] = anchor.remaining & anchor.hands.hands[kestrin::East];
        problem->swapRandomCards(hands[kestrin::West], hands[kestrin::East], *dealer.rng);
    };
    for (;;) {
        DealSolver fresh(new DDSolver);
        fresh->weight = storedWeight(frame.dealer->dealModified(*fresh, swapModifier));
        if (!creditPairs(kept, *fresh, frame.trick, frame.hand, moves, table, samples, timer)) return;
        if (kept.size() >= kCycleDeals) kept.clear();
        kept.push_back(std::move(fresh));
    }
}
