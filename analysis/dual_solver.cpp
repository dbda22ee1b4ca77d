#include "analysis/dual_solver.h"

#include "kestrin/two_deal_solver.h"

using kestrin::DDSolver;
using kestrin::Move;
using kestrin::RootMoveList;
using kestrin::Trick;

DealSolver dealtSolver(CardsDealer& dealer, DealSolver reused) {
    // Default-initialised: value-initialising would zero every table page.
    DealSolver solver = reused ? std::move(reused) : DealSolver(new DDSolver);
    solver->weight = storedWeight(dealer.deal(*solver));
    return solver;
}

void destroyDealSolver(DDSolver* solver) { delete solver; }

// ---------------------------------------------------------------------------
// Evaluation methods

const DualSolverSD::TricksTakenEvalMethod DualSolverSD::tricksTakenMethod{};
const DualSolverSD::WinLoseEvalMethod DualSolverSD::winLoseMethod{};

const DualSolverSD::MoveEvalMethod* DualSolverSD::defaultMethod() { return &tricksTakenMethod; }

Move* DualSolverSD::TricksTakenEvalMethod::evaluateMoves(const SingleDummyProblem&, DDSolver& solver,
                                                         const Trick& trick, int hand,
                                                         RootMoveList& moves) const {
    return solver.tricksForMoves(hand, &trick, moves.begin(), moves.end);
}

void DualSolverSD::TricksTakenEvalMethod::evaluateMovesOnPair(const SingleDummyProblem&, DDSolver& first,
                                                              DDSolver& second, const Trick& trick, int hand,
                                                              RootMoveList& moves) const {
    TwoDealSolver pair(&first, &second);
    pair.tricksForMoves(hand, &trick, moves.begin(), moves.end);
}

std::string DualSolverSD::TricksTakenEvalMethod::name() const { return "tricks-based"; }

Move* DualSolverSD::WinLoseEvalMethod::evaluateMoves(const SingleDummyProblem& problem, DDSolver& solver,
                                                     const Trick& trick, int hand, RootMoveList& moves) const {
    return solver.winLoseForMoves(problem.tricksNeeded(), hand, &trick, moves.begin(), moves.end);
}

void DualSolverSD::WinLoseEvalMethod::evaluateMovesOnPair(const SingleDummyProblem& problem, DDSolver& first,
                                                          DDSolver& second, const Trick& trick, int hand,
                                                          RootMoveList& moves) const {
    TwoDealSolver pair(&first, &second);
    pair.winLoseForMoves(problem.tricksNeeded(), hand, &trick, moves.begin(), moves.end);
}

std::string DualSolverSD::WinLoseEvalMethod::name() const { return "win-lose"; }

// ---------------------------------------------------------------------------
// Dual estimator

std::string DualSolverSD::name() const { return "Dual"; }

std::string DualSolverSD::fullName() const { return name() + " " + method->name(); }

void DualSolverSD::dealUntilDecisive(DealSolver& slot, CardsDealer& dealer, const Trick& trick, int hand,
                                     RootMoveList& moves, TimerBase& timer, unsigned& samples,
                                     double* skipped) const {
    for (;;) {
        const Move* best = method->evaluateMoves(*problem, *slot, trick, hand, moves);
        ++samples;
        // A deal where every card is worth 0 tells nothing about which is better.
        if (best != moves.end && best->value != 0) return;
        if (skipped) *skipped += slot->weight;
        if (!timer.keepGoing()) {
            slot.reset();
            return;
        }
        slot = dealtSolver(dealer, std::move(slot));
    }
}

DealSolver DualSolverSD::newDecisiveDeal(CardsDealer& dealer, const Trick& trick, int hand, RootMoveList& moves,
                                         TimerBase& timer, unsigned& samples, double* skipped,
                                         DealSolver reused) const {
    DealSolver slot = dealtSolver(dealer, std::move(reused));
    dealUntilDecisive(slot, dealer, trick, hand, moves, timer, samples, skipped);
    return slot;
}

bool DualSolverSD::creditPairs(const std::deque<DealSolver>& kept, DDSolver& fresh, const Trick& trick, int hand,
                               RootMoveList& moves, Results& table, unsigned& samples, TimerBase& timer) const {
    for (const DealSolver& old : kept) {
        method->evaluateMovesOnPair(*problem, *old, fresh, trick, hand, moves);
        const double pairWeight = old->weight + fresh.weight;
        for (const Move* m = moves.begin(); m != moves.end; ++m)
            table.add(m->suit, m->group, m->value, pairWeight);
        ++samples;
        if (!timer.keepGoing()) return false;
    }
    return true;
}

void DualSolverSD::calculateInThread(Results& table, unsigned& samples, TimerBase& timer, unsigned seed) {
    CalculationFrame frame(*problem, *factory, seed);
    std::deque<DealSolver> kept;
    kept.push_back(dealtSolver(*frame.dealer));
    RootMoveList moves;
    buildRootMoves(*kept.back(), frame.trick, frame.hand, moves);
    DealSolver spare;  // the deal that left the kept ones, dealt again next
    for (;;) {
        DealSolver fresh = dealtSolver(*frame.dealer, std::move(spare));
        if (!creditPairs(kept, *fresh, frame.trick, frame.hand, moves, table, samples, timer)) return;
        kept.push_back(std::move(fresh));
        if (kept.size() > kKeptDeals) {
            spare = std::move(kept.front());
            kept.pop_front();
        }
    }
}
