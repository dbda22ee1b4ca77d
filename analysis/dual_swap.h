#pragma once
// The Dual estimator on related deals: after a first random deal, every new
// deal is the oldest kept deal with one random unknown card of West exchanged
// for one of East. The kept deals are dropped every fourth new deal, and the
// newest one becomes the anchor of the next four.
#include "analysis/dual_solver.h"

class DualSolverSwap : public DualSolverSD {
public:
    // Kept deals are dropped once the queue holds this many.
    static constexpr std::size_t kCycleDeals = 4;

    using DualSolverSD::DualSolverSD;

    std::string name() const override;
    void calculateInThread(Results& results, unsigned& samples, TimerBase& timer, unsigned seed) override;
};
