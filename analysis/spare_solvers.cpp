/*
 * Keeps a bounded last-in, first-out pool of solvers: take hands back the solver given back most
 * recently, or allocates a new one, and giveBack stores solvers up to the bound.
 */
#include "analysis/spare_solvers.h"

DealSolver newDealSolver() {
    // Default-initialised: value-initialising would zero every table page.
    return DealSolver(new kestrin::DDSolver);
}

DealSolver SpareSolvers::take() {
    if (solvers_.empty()) return newDealSolver();
    DealSolver solver = std::move(solvers_.back());
    solvers_.pop_back();
    return solver;
}

void SpareSolvers::giveBack(DealSolver solver) {
    if (!solver || solvers_.size() >= bound_) return;
    // The full bound is reserved once, so later pushes never reallocate the pool.
    if (solvers_.capacity() < bound_) solvers_.reserve(bound_);
    solvers_.push_back(std::move(solver));
}
