#pragma once
// Dealers complete the unknown cards of a problem into a double-dummy solver,
// load the current position and return the deal's weight.
#include <cstdint>
#include <functional>
#include <random>

#include "kestrin/card.h"

namespace kestrin {
class DDSolver;
}
class SingleDummyProblem;

class CardsDealer {
public:
    // Receives the solver's deal (North and South already the problem's dummy
    // and declarer) and must leave a complete East-West layout in it.
    using Modifier = std::function<void(kestrin::Hands&, CardsDealer&)>;

    CardsDealer(const SingleDummyProblem& problem, std::mt19937_64& rng)
        : problem(&problem), rng(&rng) {}
    virtual ~CardsDealer() = default;

    // A new random completion, loaded at the current position; its weight.
    virtual long double deal(kestrin::DDSolver& solver) = 0;
    // The modifier's completion instead of a random one, loaded and weighed alike.
    virtual long double dealModified(kestrin::DDSolver& solver, const Modifier& modifier) = 0;

    const SingleDummyProblem* problem;  // not owned
    std::mt19937_64* rng;               // not owned

    class Factory;
    template <class Dealer> class SimpleFactory;
    template <class Dealer> class WeightFactory;

protected:
    // Known hands into the solver, then the modifier; loads at the current
    // position, or (At) at the start of play when k is 0.
    void modifyAndLoad(kestrin::DDSolver& solver, const Modifier& modifier);
    void modifyAndLoadAt(kestrin::DDSolver& solver, const Modifier& modifier, std::int8_t k);

private:
    void applyModifier(kestrin::DDSolver& solver, const Modifier& modifier);
};

// Creates a fresh dealer for every calculation; always held by a shared_ptr
// made for the concrete type.
class CardsDealer::Factory {
public:
    virtual CardsDealer* create(const SingleDummyProblem& problem, std::mt19937_64& rng) = 0;
    virtual ~Factory() = default;
};

template <class Dealer>
class CardsDealer::SimpleFactory : public CardsDealer::Factory {
public:
    CardsDealer* create(const SingleDummyProblem& problem, std::mt19937_64& rng) override {
        return new Dealer(problem, rng);
    }
};

template <class Dealer>
class CardsDealer::WeightFactory : public CardsDealer::Factory {
public:
    explicit WeightFactory(std::int8_t quickCards) : quickCards(quickCards) {}
    CardsDealer* create(const SingleDummyProblem& problem, std::mt19937_64& rng) override {
        return new Dealer(problem, rng, quickCards);
    }

    // 52 "fast", -1 "accurate", 0 "very accurate".
    std::int8_t quickCards;
};

// Every deal weighs 1.
class SimpleW1Dealer : public CardsDealer {
public:
    using CardsDealer::CardsDealer;
    long double deal(kestrin::DDSolver& solver) override;
    long double dealModified(kestrin::DDSolver& solver, const Modifier& modifier) override;
};

// Weighs every deal by how likely the defenders' plays so far are in it.
class WFromHistoryDealer : public CardsDealer {
public:
    // quickCards value that means "a third of the played cards".
    static constexpr std::int8_t kThirdOfPlay = -1;

    WFromHistoryDealer(const SingleDummyProblem& problem, std::mt19937_64& rng, std::int8_t quickCards)
        : CardsDealer(problem, rng), quickCards(quickCards) {}
    long double deal(kestrin::DDSolver& solver) override;
    long double dealModified(kestrin::DDSolver& solver, const Modifier& modifier) override;

    std::int8_t quickCards;
};

// The number of cards weighed by the uniform model: quickCards, or a third of
// the played cards for -1.
std::int8_t historyQuickCards(const SingleDummyProblem& problem, std::int8_t quickCards);
