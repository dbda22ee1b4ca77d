/*
 * Runs the Swap estimator in one thread. The first deal is random. Each later deal comes from
 * dealModified with a modifier that copies the oldest kept deal's remaining West and East cards
 * and passes them to swapRandomCards with the dealer's generator. Each new deal is paired with the
 * kept deals as in the plain loop. A completed round that finds kCycleDeals kept releases them
 * all, and the newest deal anchors the next cycle.
 */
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
    const GivenBackOnExit<std::deque<DealSolver>> givenBack(spares, kept);
    kept.push_back(dealtSolver(*frame.dealer, spares.take()));
    kestrin::RootMoveList moves;
    buildRootMoves(*kept.back(), frame.trick, frame.hand, moves);

    // The modifier captures kept by reference, so the anchor is whichever deal is oldest at each
    // call; only the anchor's cards also in remaining are copied.
    const CardsDealer::Modifier swapModifier = [this, &kept](Hands& hands, CardsDealer& dealer) {
        const DDSolver& anchor = *kept.front();
        hands[kestrin::West] = anchor.remaining & anchor.hands.hands[kestrin::West];
        hands[kestrin::East] = anchor.remaining & anchor.hands.hands[kestrin::East];
        problem->swapRandomCards(hands[kestrin::West], hands[kestrin::East], *dealer.rng);
    };
    for (;;) {
        DealSolver fresh = spares.take();
        fresh->weight = frame.dealer->dealModified(*fresh, swapModifier);
        const bool goOn = creditPairs(kept, *fresh, frame.trick, frame.hand, moves, table, samples, timer);
        // The cycle works like this: kept grows 1, 2, 3, 4; the fifth new deal is paired with all
        // four, which are then dropped, and it starts the next cycle alone. The drop happens only
        // after a completed round, so a stopped round leaves its deals for the guard.
        if (goOn && kept.size() >= kCycleDeals) {
            for (DealSolver& old : kept) spares.giveBack(std::move(old));
            kept.clear();
        }
        kept.push_back(std::move(fresh));
        if (!goOn) return;
    }
}
