/*
 * Runs the Biggest-Set estimator in one thread. It first deals until it finds a decisive deal, one
 * whose best move is not worth 0. It then keeps adding new decisive deals to a batch, and each
 * newcomer goes through the two-deal search with every deal already in the batch. The matrix
 * credits the table from the batch's weights and the skipped weight in three cases: when the batch
 * fills, when the timer stops, or when no decisive deal is left. After a full batch the solvers
 * are recycled and a new batch starts.
 */
#include "analysis/dual_biggest_set.h"

#include "analysis/result_matrix.h"

using kestrin::Move;
using kestrin::RootMoveList;

namespace {

// Weights in batch order, so entry k belongs to deals[k].
std::vector<long double> weightsOf(const std::vector<DealSolver>& deals) {
    std::vector<long double> weights;
    weights.reserve(deals.size());
    for (const DealSolver& d : deals) weights.push_back(d->weight);
    return weights;
}

// Used when no decisive deal is left to form a batch: every group gets value 0 with the skipped
// weight, so the skipped deals still enter the table.
void creditNothingButSkipped(Results& table, const RootMoveList& moves, long double skipped) {
    for (const Move* m = moves.moves; m != moves.end; ++m) table.add(m->suit, m->group, 0, skipped);
}

}  // namespace

std::string DualBiggestSet::name() const { return "Dual Biggest-Set"; }

long double DualBiggestSet::sumWeights(const std::vector<DealSolver>& deals) {
    long double sum = 0;
    for (const DealSolver& d : deals) sum += d->weight;
    return sum;
}

void DualBiggestSet::calculateInThread(Results& table, unsigned& samples, TimerBase& timer, unsigned seed) {
    CalculationFrame frame(*problem, *factory, seed);
    CardsDealer& dealer = *frame.dealer;
    long double skipped = 0;
    std::vector<DealSolver> deals;
    // Whatever solvers remain in deals go back to the spares however the function exits.
    const GivenBackOnExit<std::vector<DealSolver>> givenBack(spares, deals);
    deals.push_back(dealtSolver(dealer, spares.take()));
    RootMoveList moves;
    buildRootMoves(*deals.back(), frame.trick, frame.hand, moves);
    dealUntilDecisive(deals.back(), dealer, frame.trick, frame.hand, moves, timer, samples, &skipped);
    // The timer stopped before any decisive deal was found, so only the skipped weight can be
    // credited.
    if (!deals.back()) {
        creditNothingButSkipped(table, moves, skipped);
        return;
    }
    std::unique_ptr<ResultMatrix> matrix;
    // The method is compared by address: only the win-lose instance gets the win-lose matrix, and
    // any other method gets the trick-based one.
    if (method == &winLoseMethod)
        matrix = std::make_unique<ResultMatrixWinLoose>(moves);
    else
        matrix = std::make_unique<ResultMatrixTrickBased>(moves);

    for (;;) {
        ++samples;
        DealSolver fresh = newDecisiveDeal(dealer, frame.trick, frame.hand, moves, timer, samples, &skipped);
        if (!fresh) {
            matrix->addToResults(table, weightsOf(deals), moves, skipped);
            return;
        }
        // addDeal comes before the newcomer's pair results, which then follow in the order of
        // deals.
        matrix->addDeal(moves);
        for (std::size_t k = 0; k < deals.size(); ++k) {
            method->evaluateMovesOnPair(*problem, *deals[k], *fresh, frame.trick, frame.hand, moves);
            matrix->addPairResult(moves);
            if (!timer.keepGoing()) {
                // The new deal counts only when all its pairs are recorded.
                if (k + 1 == deals.size()) deals.push_back(std::move(fresh));
                // Credits the batch from the listed weights, with fresh among them only when all
                // its pairs were recorded.
                matrix->addToResults(table, weightsOf(deals), moves, skipped);
                spares.giveBack(std::move(fresh));
                return;
            }
        }
        deals.push_back(std::move(fresh));
        // A full batch is credited, and skipped is reset so that weight is not credited twice.
        // Every solver is then given back, and a new batch starts from a new decisive deal, with
        // the matrix cleared for it.
        if (deals.size() == kBatchDeals) {
            matrix->addToResults(table, weightsOf(deals), moves, skipped);
            skipped = 0;
            for (DealSolver& d : deals) spares.giveBack(std::move(d));
            deals.clear();
            DealSolver next = newDecisiveDeal(dealer, frame.trick, frame.hand, moves, timer, samples, &skipped);
            if (!next) {
                creditNothingButSkipped(table, moves, skipped);
                return;
            }
            deals.push_back(std::move(next));
            matrix->clear(moves);
        }
    }
}
