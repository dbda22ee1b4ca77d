/*
 * Implements the plain Dual estimator and the steps its variants share. Every solver comes from
 * spares and is refilled by dealtSolver, which stores the dealer's weight on it. The two
 * evaluation methods differ in what the search computes: trick counts, or win-lose against the
 * problem's tricks needed. Their pair versions run a TwoDealSolver over both deals with one move
 * list. The plain loop deals a new deal, credits its pair with each kept deal into the table, then
 * keeps it as the newest.
 */
#include "analysis/dual_solver.h"

#include "kestrin/two_deal_solver.h"

using kestrin::DDSolver;
using kestrin::Move;
using kestrin::RootMoveList;
using kestrin::Trick;

// The weight is stored on the solver, so pair crediting and skip counting can read it later
// without the dealer.
DealSolver dealtSolver(CardsDealer& dealer, DealSolver solver) {
    solver->weight = dealer.deal(*solver);
    return solver;
}

void destroyDealSolver(DDSolver* solver) { delete solver; }

// ---------------------------------------------------------------------------
// Evaluation methods

const DualSolverSD::TricksTakenEvalMethod DualSolverSD::tricksTakenMethod{};
const DualSolverSD::WinLoseEvalMethod DualSolverSD::winLoseMethod{};

// The constructor calls this rather than taking the address itself, because tricksTakenMethod's
// type is still incomplete where the constructor is defined.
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
    // The search runs against the problem's tricksNeeded target instead of counting tricks.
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

// For example "Dual tricks-based", or "Dual Swap win-lose" for the Swap estimator, since name() is
// virtual.
std::string DualSolverSD::fullName() const { return name() + " " + method->name(); }

void DualSolverSD::dealUntilDecisive(DealSolver& slot, CardsDealer& dealer, const Trick& trick, int hand,
                                     RootMoveList& moves, TimerBase& timer, unsigned& samples,
                                     long double* skipped) {
    for (;;) {
        // The moves are valued in place on each deal, and best points into moves or at moves.end.
        const Move* best = method->evaluateMoves(*problem, *slot, trick, hand, moves);
        ++samples;
        // A deal where every card is worth 0 tells nothing about which is better.
        if (best != moves.end && best->value != 0) return;
        // The rejected deal's weight is added before the timer check, so a stop still counts the
        // deal just rejected.
        if (skipped) *skipped += slot->weight;
        if (!timer.keepGoing()) {
            spares.giveBack(std::move(slot));  // leaves the slot empty
            return;
        }
        // The same solver is redealt, so the slot never holds more than one solver.
        slot = dealtSolver(dealer, std::move(slot));
    }
}

DealSolver DualSolverSD::newDecisiveDeal(CardsDealer& dealer, const Trick& trick, int hand, RootMoveList& moves,
                                         TimerBase& timer, unsigned& samples, long double* skipped) {
    // The spare is dealt before the first evaluation, so at least one deal is valued even when the
    // timer has already run out.
    DealSolver slot = dealtSolver(dealer, spares.take());
    dealUntilDecisive(slot, dealer, trick, hand, moves, timer, samples, skipped);
    return slot;
}

bool DualSolverSD::creditPairs(const std::deque<DealSolver>& kept, DDSolver& fresh, const Trick& trick, int hand,
                               RootMoveList& moves, Results& table, unsigned& samples, TimerBase& timer) const {
    for (const DealSolver& old : kept) {
        method->evaluateMovesOnPair(*problem, *old, fresh, trick, hand, moves);
        // Both deals' weights count for the pair: a kept deal of weight 1 and a new one of weight
        // 0.5 credit each group's value with weight 1.5.
        const long double pairWeight = old->weight + fresh.weight;
        for (const Move* m = moves.begin(); m != moves.end; ++m)
            table.add(m->suit, m->group, m->value, pairWeight);
        // Here each pair is one sample, not each deal.
        ++samples;
        // A stop leaves the pairs with the remaining kept deals uncredited, but the caller still
        // keeps the new deal.
        if (!timer.keepGoing()) return false;
    }
    return true;
}

void DualSolverSD::calculateInThread(Results& table, unsigned& samples, TimerBase& timer, unsigned seed) {
    CalculationFrame frame(*problem, *factory, seed);
    std::deque<DealSolver> kept;
    const GivenBackOnExit<std::deque<DealSolver>> givenBack(spares, kept);
    // The first deal only builds the move list and becomes the first kept deal; it is credited
    // only through its pairs.
    kept.push_back(dealtSolver(*frame.dealer, spares.take()));
    RootMoveList moves;
    buildRootMoves(*kept.back(), frame.trick, frame.hand, moves);
    for (;;) {
        DealSolver fresh = dealtSolver(*frame.dealer, spares.take());
        const bool goOn = creditPairs(kept, *fresh, frame.trick, frame.hand, moves, table, samples, timer);
        // The new deal is kept even after a stop, so the guard returns its solver to the spares
        // along with the rest.
        keepNewest(kept, std::move(fresh));
        if (!goOn) return;
    }
}

void DualSolverSD::keepNewest(std::deque<DealSolver>& kept, DealSolver fresh) {
    kept.push_back(std::move(fresh));
    // With kKeptDeals 10, the eleventh push makes the size 11 and the front is released. At most
    // 10 deals stay between rounds, or 11 with the new one, which matches the default spareBound.
    if (kept.size() > kKeptDeals) {
        spares.giveBack(std::move(kept.front()));
        kept.pop_front();
    }
}
