#pragma once
// Plain sampling estimator: every random deal is solved double-dummy for each
// card group of the hand on play and credited with the deal's weight.
#include "analysis/single_dummy_solver.h"

class MonteCarloSolver : public SingleDummySolverWithResultsMT {
public:
    // Writes each move's value; returns the best move (unused by the loop).
    using EvaluationFunction = kestrin::Move* (*)(const SingleDummyProblem& problem,
                                                  kestrin::DDSolver& solver, const kestrin::Trick& trick,
                                                  int hand, RootMoveList& moves);

    MonteCarloSolver(const SingleDummyProblem* problem, std::shared_ptr<CardsDealer::Factory> factory,
                     unsigned threads)
        : SingleDummySolverWithResultsMT(problem, std::move(factory), threads), evaluate(tricksValue) {}

    std::string name() const override;
    std::string fullName() const override;
    void calculateInThread(Results& results, unsigned& samples, TimerBase& timer,
                           unsigned seed) override;

    // Tricks the hand's side takes after each move.
    static kestrin::Move* tricksValue(const SingleDummyProblem& problem, kestrin::DDSolver& solver,
                                      const kestrin::Trick& trick, int hand, RootMoveList& moves);
    // 1 when the side still makes the contract after the move, else 0.
    static kestrin::Move* winLoseValue(const SingleDummyProblem& problem, kestrin::DDSolver& solver,
                                       const kestrin::Trick& trick, int hand, RootMoveList& moves);

    EvaluationFunction evaluate;
};
