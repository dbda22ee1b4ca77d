/*
 * Runs the plain sampling estimate. Each thread deals weighted random completions into one solver
 * of its own, builds the root moves of the hand on play and values them with the function held in
 * evaluate. It then credits every move's value, with the deal's weight, to the thread's table
 * until the timer stops.
 */
#include "analysis/monte_carlo_solver.h"

#include <memory>

#include "kestrin/dd_solver.h"

std::string MonteCarloSolver::name() const { return "Monte Carlo"; }

std::string MonteCarloSolver::fullName() const {
    // The kind is told by comparing the function pointer with tricksValue; any other function is
    // named win-lose.
    return name() + (evaluate == tricksValue ? " tricks-based" : " win-lose");
}

kestrin::Move* MonteCarloSolver::tricksValue(const SingleDummyProblem&, kestrin::DDSolver& solver,
                                             const kestrin::Trick& trick, int hand, RootMoveList& moves) {
    return solver.tricksForMoves(hand, &trick, moves.moves, moves.end);
}

kestrin::Move* MonteCarloSolver::winLoseValue(const SingleDummyProblem& problem, kestrin::DDSolver& solver,
                                              const kestrin::Trick& trick, int hand, RootMoveList& moves) {
    const std::int8_t target = problem.tricksNeeded();
    if (target <= 0) {
        // Already made: every card keeps the contract.
        for (kestrin::Move* m = moves.moves; m != moves.end; ++m) m->value = 1;
        return moves.moves;
    }
    return solver.winLoseForMoves(target, hand, &trick, moves.moves, moves.end);
}

void MonteCarloSolver::calculateInThread(Results& table, unsigned& sampleCount, TimerBase& timer,
                                         unsigned seed) {
    // One solver for the whole run; on the heap, since it is megabytes large.
    auto solver = std::make_unique<kestrin::DDSolver>();
    CalculationFrame frame(*problem, *factory, seed);
    RootMoveList moves;
    // A do-while: one deal is always solved and counted, even when the timer has already run out.
    do {
        const long double weight = frame.dealer->deal(*solver);
        buildRootMoves(*solver, frame.trick, frame.hand, moves);
        evaluate(*problem, *solver, frame.trick, frame.hand, moves);
        // Every move of the deal is credited with the same weight, so the means compare the moves
        // over identical samples.
        for (const kestrin::Move* m = moves.moves; m != moves.end; ++m)
            table.add(m->suit, m->group, m->value, weight);
        ++sampleCount;
    } while (timer.keepGoing());
}
