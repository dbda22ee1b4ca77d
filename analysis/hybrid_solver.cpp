/*
 * Runs the Hybrid estimator in one thread. Each deal is first made decisive and credited alone
 * into the table. If the timer left a decisive deal, it is then paired with the kept deals into a
 * separate pairs table. When the timer stops, pairs is added into the table scaled by mix, and
 * only then.
 */
#include "analysis/hybrid_solver.h"

#include <boost/lexical_cast.hpp>

using kestrin::Move;
using kestrin::RootMoveList;

std::string HybridDualMCSolver::name() const { return "Hybrid " + boost::lexical_cast<std::string>(mix); }

void HybridDualMCSolver::addSingleDealSample(DealSolver& slot, CardsDealer& dealer, const kestrin::Trick& trick,
                                             int hand, RootMoveList& moves, TimerBase& timer, unsigned& samples,
                                             Results& table) {
    long double skipped = 0;
    dealUntilDecisive(slot, dealer, trick, hand, moves, timer, samples, &skipped);
    // Skipped deals credit value 0 to every group with their summed weight, so that weight still
    // enters the table.
    if (skipped != 0)
        for (const Move* m = moves.moves; m != moves.end; ++m) table.add(m->suit, m->group, 0, skipped);
    // The slot is empty when the timer stopped before a decisive deal was found.
    if (slot)
        for (const Move* m = moves.moves; m != moves.end; ++m)
            table.add(m->suit, m->group, m->value, slot->weight);
}

void HybridDualMCSolver::calculateInThread(Results& table, unsigned& samples, TimerBase& timer, unsigned seed) {
    Results pairs{};
    CalculationFrame frame(*problem, *factory, seed);
    CardsDealer& dealer = *frame.dealer;
    std::deque<DealSolver> kept;
    const GivenBackOnExit<std::deque<DealSolver>> givenBack(spares, kept);
    kept.push_back(dealtSolver(dealer, spares.take()));
    RootMoveList moves;
    buildRootMoves(*kept.back(), frame.trick, frame.hand, moves);
    addSingleDealSample(kept.back(), dealer, frame.trick, frame.hand, moves, timer, samples, table);
    // The timer stopped before even the first decisive deal, so pairs stays empty and is never
    // added.
    if (!kept.back()) return;
    for (;;) {
        DealSolver fresh = dealtSolver(dealer, spares.take());
        addSingleDealSample(fresh, dealer, frame.trick, frame.hand, moves, timer, samples, table);
        // A null fresh means the timer ran out, so goOn is false and no pair is evaluated.
        const bool goOn =
            fresh && creditPairs(kept, *fresh, frame.trick, frame.hand, moves, pairs, samples, timer);
        keepNewest(kept, std::move(fresh));
        if (!goOn) {
            // The pair table enters the result only here, once, with its sums and weights scaled
            // by mix.
            table.addScaled(pairs, mix);
            return;
        }
    }
}
