#pragma once
// Estimators: per-card values of the hand on play, sampled over random deals.
#include <memory>
#include <random>
#include <string>

#include "analysis/cards_dealer.h"
#include "analysis/results.h"
#include "analysis/single_dummy_problem.h"
#include "analysis/stop_criteria.h"
#include "kestrin/move.h"
#include "kestrin/trick.h"

using kestrin::RootMoveList;

// Cards are passed packed as suit | rank bit << 16.
class SingleDummySolver {
public:
    SingleDummySolver(const SingleDummyProblem* problem, std::shared_ptr<CardsDealer::Factory> factory)
        : problem(problem), factory(std::move(factory)) {}
    virtual std::string name() const;
    virtual std::string fullName() const;
    virtual ~SingleDummySolver() = default;
    virtual std::string samplesText() const;
    virtual std::string cardValueText(std::uint32_t card) const = 0;
    virtual std::string cardText(std::uint32_t card) const;
    virtual kestrin::CardSet bestCards() const = 0;
    virtual bool isBest(std::uint32_t card) const;
    // Adds samples until the timer says stop.
    virtual void calculate(TimerBase& timer) = 0;
    virtual void reset() = 0;

    // Samples for a budget of process user CPU time.
    void calculateFor(unsigned milliseconds);
    // Samples a fixed number of further times.
    void calculateSamples(unsigned n);

    const SingleDummyProblem* problem;              // not owned
    std::shared_ptr<CardsDealer::Factory> factory;  // a fresh dealer per calculation
};

class SingleDummySolverWithResults : public SingleDummySolver {
public:
    using SingleDummySolver::SingleDummySolver;

    std::string samplesText() const override;
    std::string cardValueText(std::uint32_t card) const override;
    kestrin::CardSet bestCards() const override;
    bool isBest(std::uint32_t card) const override;
    void reset() override;

    // Highest mean; the first entry in table order among equals.
    void updateBest();

    Results results{};
    const ResultEntry* best = nullptr;
    unsigned samples = 0;

private:
    bool tiesBest(const ResultEntry& entry) const;
};

class SingleDummySolverWithResultsMT : public SingleDummySolverWithResults {
public:
    SingleDummySolverWithResultsMT(const SingleDummyProblem* problem,
                                   std::shared_ptr<CardsDealer::Factory> factory, unsigned threads)
        : SingleDummySolverWithResults(problem, std::move(factory)), threads(threads > 0 ? threads - 1 : 0) {}

    std::string name() const override;
    // Returns at once when a defender is on play; otherwise one sampling pass
    // with a fresh seed, then updateBest.
    void calculate(TimerBase& timer) override;
    // The sampling loop of an estimator, seeded for reproducible runs.
    virtual void calculateInThread(Results& results, unsigned& samples, TimerBase& timer,
                                   unsigned seed) = 0;

    unsigned threads;  // additional threads (0 when given 0); none is started
};

// Seed of a calculation: the first value of the system's random device plus
// the calendar time in seconds, modulo 2^32.
unsigned calculationSeed();

// The part every sampling loop begins with. Members in construction order:
// the dealer keeps a pointer to the engine.
struct CalculationFrame {
    CalculationFrame(const SingleDummyProblem& problem, CardsDealer::Factory& factory, unsigned seed);
    CalculationFrame(const CalculationFrame&) = delete;
    CalculationFrame& operator=(const CalculationFrame&) = delete;

    std::mt19937_64 rng;
    kestrin::Trick trick;
    int hand;
    std::unique_ptr<CardsDealer> dealer;
};

// Move groups of the hand on play in the solver's position, from the list's start.
void buildRootMoves(const kestrin::DDSolver& solver, const kestrin::Trick& trick, int hand,
                    RootMoveList& moves);
