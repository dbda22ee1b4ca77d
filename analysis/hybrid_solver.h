#pragma once
// Mixes both kinds of evidence: every decisive deal is credited on its own,
// Monte Carlo fashion, and every pair of a new decisive deal with the last
// deals kept goes through the two-deal search into a separate table, which is
// added at the end scaled (sums and weights alike) by a small factor.
#include "analysis/dual_solver.h"

class HybridDualMCSolver : public DualSolverSD {
public:
    HybridDualMCSolver(const SingleDummyProblem* problem, std::shared_ptr<CardsDealer::Factory> factory,
                       double mix, unsigned threads)
        : DualSolverSD(problem, std::move(factory), threads), mix(mix) {}

    std::string name() const override;
    void calculateInThread(Results& results, unsigned& samples, TimerBase& timer, unsigned seed) override;

    // The slot's deal (or the next decisive one) credited on its own into the
    // table; skipped deals count with value 0.
    void addSingleDealSample(DealSolver& slot, CardsDealer& dealer, const kestrin::Trick& trick, int hand,
                             kestrin::RootMoveList& moves, TimerBase& timer, unsigned& samples,
                             Results& table);

    double mix;  // factor of the pair table
};
