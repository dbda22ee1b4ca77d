#pragma once
// Solvers an estimator has finished with, kept for its next deals and for its
// next calculations. A solver holds about 2 MB of tables; a new one costs
// the kernel a page fault for each page it touches, and memory freed after a
// calculation goes back to the system, so every calculation would pay that
// again. A solver dealt again keeps its pages (the deal resets what the
// search reads), so the GUI's second and later calculations on one estimator
// touch no new memory. Used by one calculation at a time.
#include <cstddef>
#include <memory>
#include <vector>

#include "kestrin/dd_solver.h"

using DealSolver = std::unique_ptr<kestrin::DDSolver>;

// A new heap solver, its tables zeroed as the constructor does, no more.
DealSolver newDealSolver();

class SpareSolvers {
public:
    // Keeps at most `bound` solvers: the most its estimator holds at once.
    explicit SpareSolvers(std::size_t bound) : bound_(bound) {}

    // The solver given back last, or a new one when none is left.
    DealSolver take();
    // Keeps the solver for a later take; past the bound it is freed. Null is
    // ignored.
    void giveBack(DealSolver solver);
    std::size_t size() const { return solvers_.size(); }

private:
    std::vector<DealSolver> solvers_;
    std::size_t bound_;
};

// Gives the solvers a calculation holds back to the spares when it ends,
// whichever way it ends.
template <class Held>
class GivenBackOnExit {
public:
    GivenBackOnExit(SpareSolvers& spares, Held& held) : spares_(spares), held_(held) {}
    GivenBackOnExit(const GivenBackOnExit&) = delete;
    GivenBackOnExit& operator=(const GivenBackOnExit&) = delete;
    ~GivenBackOnExit() {
        for (DealSolver& solver : held_) spares_.giveBack(std::move(solver));
    }

private:
    SpareSolvers& spares_;
    Held& held_;
};
