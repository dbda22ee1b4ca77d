#pragma once
// Gathers decisive deals in batches of up to 62, records every pair of them
// in a result matrix, and credits each card group with the weight of the
// biggest set of deals that are pairwise compatible for it (the group
// succeeds on every two of them together).
#include <vector>

#include "analysis/dual_solver.h"
#include "analysis/result_matrix.h"

class DualBiggestSet : public DualSolverSD {
public:
    DualBiggestSet(const SingleDummyProblem* problem, std::shared_ptr<CardsDealer::Factory> factory,
                   unsigned threads)
        : DualSolverSD(problem, std::move(factory), threads, kBatchDeals) {}

    std::string name() const override;
    void calculateInThread(Results& results, unsigned& samples, TimerBase& timer, unsigned seed) override;

    // Sum of the deals' weights.
    static long double sumWeights(const std::vector<DealSolver>& deals);
};
