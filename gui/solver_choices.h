#pragma once
// What the problem dialog offers for analysing a problem: ten estimators
// (five kinds, each by tricks or by win-lose) and four ways of weighing the
// random deals, each with the words of its choice item (never translated).
#include <memory>
#include <string>

#include "analysis/cards_dealer.h"

class SingleDummyProblem;
class SingleDummySolver;

struct SolverChoice {
    const char* text;
    // The estimator keeps the problem pointer and a copy of the factory.
    SingleDummySolver* (*create)(SingleDummyProblem& problem,
                                 std::shared_ptr<CardsDealer::Factory> factory, unsigned threads);
};

struct EstimatorChoice {
    const char* text;
    // An empty constraint means none: the plain or history-weighted dealers;
    // otherwise their Lua-constrained counterparts running the script.
    std::shared_ptr<CardsDealer::Factory> (*create)(const std::string& constraint);
};

// Items of the estimator choice, and the quickCards value of the history
// weighting each stands for: how many played cards are weighed by the quick
// uniform model instead of double-dummy ("none" weighs nothing).
enum EstimatorItem { noEstimator, fastEstimator, accurateEstimator, veryAccurateEstimator };
constexpr signed char fastQuickCards = 52;         // all of them
constexpr signed char accurateQuickCards = -1;     // a third of them
constexpr signed char veryAccurateQuickCards = 0;  // none

constexpr int solverChoiceCount = 10;
constexpr int estimatorChoiceCount = 4;
extern const SolverChoice solverChoices[solverChoiceCount];
extern const EstimatorChoice estimatorChoices[estimatorChoiceCount];

// The share of Monte Carlo samples in the Hybrid estimators.
constexpr double hybridMixFactor = 0.001;

// Processor count handed to the estimators (they start no thread); 1 when unknown.
unsigned estimatorThreadCount();
