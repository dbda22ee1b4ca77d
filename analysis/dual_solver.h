#pragma once
// Estimators that value a card on two deals at once: every card group gets
// the value the two-deal search finds for a pair of deals, the card being
// played in both. The plain Dual estimator pairs every new deal with each of
// the last deals kept; the Swap, Biggest-Set and Hybrid estimators build on it.
#include <deque>
#include <memory>
#include <string>

#include "analysis/single_dummy_solver.h"
#include "analysis/spare_solvers.h"
#include "kestrin/dd_solver.h"
#include "kestrin/move.h"

// The given solver (new or a spare, see SpareSolvers) filled by the dealer,
// carrying the deal's weight.
DealSolver dealtSolver(CardsDealer& dealer, DealSolver solver);
// Destroys and frees a heap solver; null is ignored.
void destroyDealSolver(kestrin::DDSolver* solver);

class DualSolverSD : public SingleDummySolverWithResultsMT {
public:
    // How a move list is valued: tricks-based or win-lose.
    class MoveEvalMethod {
    public:
        // Values the moves on one deal; returns the best move.
        virtual kestrin::Move* evaluateMoves(const SingleDummyProblem& problem, kestrin::DDSolver& solver,
                                             const kestrin::Trick& trick, int hand,
                                             kestrin::RootMoveList& moves) const = 0;
        // Values the moves on two deals at once.
        virtual void evaluateMovesOnPair(const SingleDummyProblem& problem, kestrin::DDSolver& first,
                                         kestrin::DDSolver& second, const kestrin::Trick& trick, int hand,
                                         kestrin::RootMoveList& moves) const = 0;
        virtual std::string name() const = 0;

    protected:
        // The instances are process-wide constants, never deleted.
        ~MoveEvalMethod() = default;
    };
    class TricksTakenEvalMethod;
    class WinLoseEvalMethod;
    static const TricksTakenEvalMethod tricksTakenMethod;
    static const WinLoseEvalMethod winLoseMethod;

    // Each new deal is paired with at most this many deals before it.
    static constexpr std::size_t kKeptDeals = 10;

    // spareBound: the most solvers the estimator's loop holds at once (the
    // kept deals and a new one for the plain loop).
    DualSolverSD(const SingleDummyProblem* problem, std::shared_ptr<CardsDealer::Factory> factory,
                 unsigned threads, std::size_t spareBound = kKeptDeals + 1)
        : SingleDummySolverWithResultsMT(problem, std::move(factory), threads), method(nullptr),
          spares(spareBound) {
        method = defaultMethod();
    }

    std::string name() const override;
    std::string fullName() const override;
    void calculateInThread(Results& results, unsigned& samples, TimerBase& timer, unsigned seed) override;

    // Evaluates the slot's deal and deals again until some move is worth more
    // than 0; the skipped deals' weights are added to *skipped. The slot is
    // emptied (its solver given back to the spares) when the timer stops the
    // search first.
    void dealUntilDecisive(DealSolver& slot, CardsDealer& dealer, const kestrin::Trick& trick, int hand,
                           kestrin::RootMoveList& moves, TimerBase& timer, unsigned& samples,
                           long double* skipped);
    // A spare solver dealt and passed through dealUntilDecisive; may be null.
    DealSolver newDecisiveDeal(CardsDealer& dealer, const kestrin::Trick& trick, int hand,
                               kestrin::RootMoveList& moves, TimerBase& timer, unsigned& samples,
                               long double* skipped);

    const MoveEvalMethod* method;  // not owned
    // Every solver the loops deal comes from here and goes back here, also
    // when a calculation ends, for the next one on this estimator.
    SpareSolvers spares;

    // The tricks-based instance (its class is complete only below).
    static const MoveEvalMethod* defaultMethod();

protected:
    // Values every pair of a kept deal and the new one into the table, the
    // kept deals oldest first; false when the timer stopped it.
    bool creditPairs(const std::deque<DealSolver>& kept, kestrin::DDSolver& fresh, const kestrin::Trick& trick,
                     int hand, kestrin::RootMoveList& moves, Results& table, unsigned& samples,
                     TimerBase& timer) const;
    // Keeps the new deal as the newest of at most kKeptDeals, giving the
    // oldest one's solver back to the spares past that.
    void keepNewest(std::deque<DealSolver>& kept, DealSolver fresh);
};

class DualSolverSD::TricksTakenEvalMethod : public DualSolverSD::MoveEvalMethod {
public:
    kestrin::Move* evaluateMoves(const SingleDummyProblem& problem, kestrin::DDSolver& solver,
                                 const kestrin::Trick& trick, int hand,
                                 kestrin::RootMoveList& moves) const override;
    void evaluateMovesOnPair(const SingleDummyProblem& problem, kestrin::DDSolver& first,
                             kestrin::DDSolver& second, const kestrin::Trick& trick, int hand,
                             kestrin::RootMoveList& moves) const override;
    std::string name() const override;
};

class DualSolverSD::WinLoseEvalMethod : public DualSolverSD::MoveEvalMethod {
public:
    kestrin::Move* evaluateMoves(const SingleDummyProblem& problem, kestrin::DDSolver& solver,
                                 const kestrin::Trick& trick, int hand,
                                 kestrin::RootMoveList& moves) const override;
    void evaluateMovesOnPair(const SingleDummyProblem& problem, kestrin::DDSolver& first,
                             kestrin::DDSolver& second, const kestrin::Trick& trick, int hand,
                             kestrin::RootMoveList& moves) const override;
    std::string name() const override;
};
