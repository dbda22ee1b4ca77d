/*
 * Implements dealers that complete the hidden hands and pass each try to a Lua filter script,
 * which answers with a weight. acceptLoop draws a layout, builds the filter's whole deal from each
 * seat's cards plus its played cards, and accepts the first answer above a threshold that never
 * rises from try to try. If the last try also fails, it returns kRefusedWeight. The plain dealer
 * loads the current layout and returns the filter's weight. The history dealer loads the whole
 * deal and multiplies in historyWeight. Factories link each dealer to themselves, so its
 * destructor can report the first error of a script that never answered.
 */
#include "analysis/lua_dealers.h"

#include <functional>
#include <new>

#include "analysis/single_dummy_problem.h"
#include "kestrin/dd_solver.h"
#include "scripting/filter.h"

LuaCardsDealer::LuaCardsDealer(const SingleDummyProblem& problem, std::mt19937_64& rng,
                               const std::string& script, double timeLimitSeconds, std::size_t memoryBytes)
    : CardsDealer(problem, rng),
      luaState(newLimitedLuaState(memoryBytes)),
      playedCards{},
      currentDeal{},
      filterDeal{} {
    // A failure during setup closes the state before rethrowing, because the destructor does not
    // run for a constructor that throws.
    try {
        if (!luaState) throw std::bad_alloc();
        setTimeLimit(luaState, timeLimitSeconds);
        loadFilterScript(luaState, script);
    } catch (...) {
        if (luaState) closeLuaState(luaState);
        luaState = nullptr;
        throw;
    }
    playedCards.clear();
    problem.returnPlayedCards(playedCards, 0, static_cast<int>(problem.played.size()));
    currentDeal[kestrin::North] = problem.hands[kestrin::North];
    currentDeal[kestrin::South] = problem.hands[kestrin::South];
    // filterDeal holds each seat's cards plus the cards it has played, so the filter sees whole
    // hands. North and South are fixed here, while East and West are rebuilt on every try.
    filterDeal[kestrin::North] = problem.hands[kestrin::North] | playedCards[kestrin::North];
    filterDeal[kestrin::South] = problem.hands[kestrin::South] | playedCards[kestrin::South];
}

LuaCardsDealer::~LuaCardsDealer() {
    // The report is written under the factory's mutex because dealers of several threads may end
    // at once; a later report overwrites an earlier one.
    if (reportTo) {
        const std::lock_guard<std::mutex> lock(reportTo->reportMutex);
        reportTo->lastErrorsOnly = errorsOnly();
    }
    if (luaState) closeLuaState(luaState);
}

const std::string& LuaCardsDealer::errorsOnly() const {
    static const std::string none;
    // Empty once any try got an answer, so only a script that failed on every try reports its
    // first error.
    return answered ? none : firstError;
}

template <class MakeTry> double LuaCardsDealer::acceptLoop(MakeTry makeTry) {
    // The limit restarts per deal, not per try, so all the tries of one deal share it.
    restartTimeLimit(luaState);
    // t counts down from kFirstTry to 0, and the threshold t / kThresholdDivisor follows it; at t
    // 0 any answer above 0 is accepted.
    for (int t = kFirstTry;; --t) {
        makeTry();
        // Rebuilt on every try because makeTry changes East and West in currentDeal.
        filterDeal[kestrin::East] = playedCards[kestrin::East] | currentDeal[kestrin::East];
        filterDeal[kestrin::West] = playedCards[kestrin::West] | currentDeal[kestrin::West];
        double v = 0;
        bool failed = false;
        try {
            v = callFilterOnHands(luaState, filterDeal);
        } catch (const ScriptStopped&) {
            throw;  // every later try would meet the spent limit too
        } catch (const std::exception& error) {
            failed = true;  // a failing filter refuses the try
            if (firstError.empty()) firstError = error.what();
        } catch (...) {
            failed = true;
            if (firstError.empty()) firstError = "unexpected error";
        }
        answered = answered || !failed;
        // Strictly above the threshold; NaN never is.
        if (!failed && v > t / kThresholdDivisor) return v;
        // After a failed last try the deal is still used, holding that last layout, with
        // kRefusedWeight.
        if (t == 0) return kRefusedWeight;
    }
}

double LuaCardsDealer::dealAccepted() {
    // Each try draws a new random West and East from the unknown cards.
    return acceptLoop([this] { problem->dealHidden(currentDeal[kestrin::West], currentDeal[kestrin::East], *rng); });
}

double LuaCardsDealer::dealAcceptedModified(const Modifier& modifier) {
    // The check is made once here, so each try can call the modifier directly.
    if (!modifier) throw std::bad_function_call();
    return acceptLoop([this, &modifier] { modifier(currentDeal, *this); });
}

void LuaCardsDealer::loadCurrent(kestrin::DDSolver& solver) const {
    solver.hands.hands = currentDeal;
    problem->loadPosition(solver);
}

long double LuaCardsDealer::loadWithHistory(kestrin::DDSolver& solver, std::int8_t quickCards,
                                            double weight) const {
    // filterDeal includes the played cards, so the solver starts from the whole deal and
    // historyWeight can replay the history on it.
    solver.hands.hands = filterDeal;
    solver.hands.prepare();
    solver.trump = problem->trump;
    solver.reset();
    // The filter's answer scales the history weight: an answer of 2 doubles it.
    return problem->historyWeight(solver, historyQuickCards(*problem, quickCards)) * weight;
}

long double LuaCardsDealer::deal(kestrin::DDSolver& solver) {
    const double weight = dealAccepted();
    loadCurrent(solver);
    return weight;
}

long double LuaCardsDealer::dealModified(kestrin::DDSolver& solver, const Modifier& modifier) {
    const double weight = dealAcceptedModified(modifier);
    loadCurrent(solver);
    return weight;
}

long double LuaCardsWFromHistoryDealer::deal(kestrin::DDSolver& solver) {
    const double weight = dealAccepted();
    return loadWithHistory(solver, quickCards, weight);
}

long double LuaCardsWFromHistoryDealer::dealModified(kestrin::DDSolver& solver, const Modifier& modifier) {
    const double weight = dealAcceptedModified(modifier);
    return loadWithHistory(solver, quickCards, weight);
}

CardsDealer* LuaCardsDealer::Factory::reporting(LuaCardsDealer* dealer) {
    // Linking the dealer lets its destructor report into this factory's lastErrorsOnly.
    dealer->reportTo = this;
    return dealer;
}

std::string LuaCardsDealer::Factory::takeErrorsOnly() {
    const std::lock_guard<std::mutex> lock(reportMutex);
    std::string taken;
    // Swapping empties lastErrorsOnly, so each report is taken only once.
    taken.swap(lastErrorsOnly);
    return taken;
}

CardsDealer* LuaCardsDealer::Factory::create(const SingleDummyProblem& problem, std::mt19937_64& rng) {
    // No memory bound is passed, so the constructor's default value applies.
    return reporting(new LuaCardsDealer(problem, rng, script, timeLimitSeconds));
}

CardsDealer* LuaCardsWFromHistoryDealer::Factory::create(const SingleDummyProblem& problem,
                                                         std::mt19937_64& rng) {
    return reporting(new LuaCardsWFromHistoryDealer(problem, rng, script, quickCards, timeLimitSeconds));
}
