#pragma once
// Dealers constrained by a Lua filter(N, E, S, W): random completions are
// drawn until the filter accepts one, and its answer is the deal's weight
// (times the history weight in the history variant). The filter always sees
// the deal as it was at the start of play.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "analysis/cards_dealer.h"
#include "kestrin/card.h"
#include "scripting/lua_memory.h"
#include "scripting/script_time_limit.h"

struct lua_State;

class LuaCardsDealer : public CardsDealer {
public:
    // Tries are counted down from here; try t is accepted when the filter's
    // answer exceeds t / kThresholdDivisor, so the threshold falls from 0.25
    // to 0 at the last of kFirstTry + 1 tries.
    static constexpr int kFirstTry = 200000;
    static constexpr double kThresholdDivisor = 800000.0;
    // Weight of a deal no try was accepted for.
    static constexpr double kRefusedWeight = 1e-6;

    // Throws std::invalid_argument with Lua's message when the script does not
    // compile. Each deal's tries may run the script for timeLimitSeconds of
    // CPU time, past which the deal throws ScriptTimeout; the state may hold
    // memoryBytes, past which it throws ScriptOutOfMemory.
    LuaCardsDealer(const SingleDummyProblem& problem, std::mt19937_64& rng, const std::string& script,
                   double timeLimitSeconds = constraintRunSeconds,
                   std::size_t memoryBytes = constraintMemoryBytes);
    ~LuaCardsDealer() override;
    LuaCardsDealer(const LuaCardsDealer&) = delete;
    LuaCardsDealer& operator=(const LuaCardsDealer&) = delete;

    long double deal(kestrin::DDSolver& solver) override;
    long double dealModified(kestrin::DDSolver& solver, const Modifier& modifier) override;

    // The accept loops alone: the filter's value, no solver loaded.
    double dealAccepted();
    double dealAcceptedModified(const Modifier& modifier);

    // The message of the first try that failed with an error when every try
    // so far did; empty when some try was answered or none was made.
    const std::string& errorsOnly() const;

    class Factory;

    lua_State* luaState;          // owned: libraries, card sets and the compiled filter
    kestrin::Hands playedCards;   // per seat the cards it has played so far
    kestrin::Hands currentDeal;   // the deal of the current position
    kestrin::Hands filterDeal;    // currentDeal with the played cards given back

protected:
    // currentDeal into the solver at the current position.
    void loadCurrent(kestrin::DDSolver& solver) const;
    // filterDeal into the solver at the start of play, then the history
    // weight times the filter's value.
    long double loadWithHistory(kestrin::DDSolver& solver, std::int8_t quickCards, double weight) const;

private:
    template <class MakeTry> double acceptLoop(MakeTry makeTry);

    friend class Factory;
    Factory* reportTo = nullptr;  // the creating factory, told errorsOnly when the dealer ends
    std::string firstError;
    bool answered = false;  // some try gave an answer
};

class LuaCardsWFromHistoryDealer : public LuaCardsDealer {
public:
    LuaCardsWFromHistoryDealer(const SingleDummyProblem& problem, std::mt19937_64& rng,
                               const std::string& script, std::int8_t quickCards,
                               double timeLimitSeconds = constraintRunSeconds)
        : LuaCardsDealer(problem, rng, script, timeLimitSeconds), quickCards(quickCards) {}

    long double deal(kestrin::DDSolver& solver) override;
    long double dealModified(kestrin::DDSolver& solver, const Modifier& modifier) override;

    class Factory;

    std::int8_t quickCards;  // as WFromHistoryDealer::quickCards
};

class LuaCardsDealer::Factory : public CardsDealer::Factory {
public:
    explicit Factory(std::string script, double timeLimitSeconds = constraintRunSeconds)
        : script(std::move(script)), timeLimitSeconds(timeLimitSeconds) {}
    CardsDealer* create(const SingleDummyProblem& problem, std::mt19937_64& rng) override;

    // errorsOnly of the dealer created last, once it has ended (a
    // calculation's dealer lives for that calculation); cleared by reading.
    std::string takeErrorsOnly();

    std::string script;
    double timeLimitSeconds;  // of each deal of the dealers made

protected:
    // The dealer made, set to report back here.
    CardsDealer* reporting(LuaCardsDealer* dealer);

private:
    friend class LuaCardsDealer;
    std::mutex reportMutex;
    std::string lastErrorsOnly;
};

class LuaCardsWFromHistoryDealer::Factory : public LuaCardsDealer::Factory {
public:
    Factory(std::string script, std::int8_t quickCards, double timeLimitSeconds = constraintRunSeconds)
        : LuaCardsDealer::Factory(std::move(script), timeLimitSeconds), quickCards(quickCards) {}
    CardsDealer* create(const SingleDummyProblem& problem, std::mt19937_64& rng) override;

    std::int8_t quickCards;
};
