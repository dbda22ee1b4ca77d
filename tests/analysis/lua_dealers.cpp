// Dealers constrained by a Lua filter: the accept rule at its thresholds,
// what the filter sees, and the weights they return.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "analysis/lua_dealers.h"
#include "analysis/single_dummy_problem.h"
#include "kestrin/cpu_clock.h"
#include "kestrin/dd_solver.h"
#include "scripting/lua_api.h"

namespace {

// Declarer all the spades, dummy all the hearts; the minors are unknown.
SingleDummyProblem minorsUnknown() {
    return SingleDummyProblem(kestrin::suitSet(kestrin::Spades, kestrin::fullSuit),
                              kestrin::suitSet(kestrin::Hearts, kestrin::fullSuit), 0);
}

// The filter counts its calls in a global.
std::string counting(const std::string& body) { return "calls = (calls or 0) + 1 " + body; }

double globalNumber(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    const double v = lua_tonumberx(L, -1, nullptr);
    lua_settop(L, 0);
    return v;
}

}  // namespace

TEST(LuaCardsDealer, AcceptsOnlyAboveAFallingThreshold) {
    struct Case {
        const char* body;
        double calls;
        double weight;
    };
    const Case cases[] = {
        {"return true", 1, 1.0},
        {"return 0.3", 1, 0.3},
        {"return '0.3'", 1, 0.3},
        {"return 0.25", 2, 0.25},       // not strictly above 0.25 at the first try
        {"return 0.1", 120002, 0.1},    // the first try with t below 80000
        {"error('no')", 200001, 1e-6},  // every try refused
        {"return 0/0", 200001, 1e-6},   // NaN never passes
    };
    const SingleDummyProblem problem = minorsUnknown();
    std::mt19937_64 rng(3);
    for (const Case& c : cases) {
        LuaCardsDealer dealer(problem, rng, counting(c.body));
        EXPECT_EQ(dealer.dealAccepted(), c.weight) << c.body;
        EXPECT_EQ(globalNumber(dealer.luaState, "calls"), c.calls) << c.body;
    }
}

TEST(LuaCardsDealer, FilterSeesTheDealAtTheStartOfPlay) {
    SingleDummyProblem problem = minorsUnknown();
    // West leads the diamond ace, dummy discards the heart deuce.
    problem.playCard(kestrin::packCard(kestrin::Diamonds, kestrin::rankAce));
    problem.playCard(kestrin::packCard(kestrin::Hearts, kestrin::rankDeuce));
    std::mt19937_64 rng(8);
    LuaCardsDealer dealer(problem, rng, "return C.count(N) == 13 and C.count(W) == 13 and C.count(E) == 13");
    auto solver = std::make_unique<kestrin::DDSolver>();
    EXPECT_EQ(dealer.deal(*solver), 1.0L);
    const kestrin::CardSet diamondAce = kestrin::suitSet(kestrin::Diamonds, kestrin::rankAce);
    EXPECT_TRUE(dealer.filterDeal[kestrin::West] & diamondAce);
    EXPECT_FALSE(dealer.currentDeal[kestrin::West] & diamondAce);
    EXPECT_FALSE(solver->remaining & diamondAce);
    EXPECT_EQ(solver->cardsLeft, 50);
}

TEST(LuaCardsDealer, GlobalsLiveAsLongAsTheDealer) {
    const SingleDummyProblem problem = minorsUnknown();
    std::mt19937_64 rng(4);
    LuaCardsDealer::Factory factory(counting("return true"));
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<CardsDealer> dealer(factory.create(problem, rng));
        auto solver = std::make_unique<kestrin::DDSolver>();
        for (int i = 0; i < 3; ++i) dealer->deal(*solver);
        EXPECT_EQ(globalNumber(static_cast<LuaCardsDealer&>(*dealer).luaState, "calls"), 3);
    }
}

// Errors of the filter refuse a try, but a filter stopped by the time limit
// ends the deal: every later try would run out of time as well. Each deal
// gets the whole limit afresh.
TEST(LuaCardsDealer, FilterThatNeverReturnsEndsTheDealWithinItsLimit) {
    const SingleDummyProblem problem = minorsUnknown();
    std::mt19937_64 rng(4);
    constexpr double limit = 0.05;
    LuaCardsDealer dealer(problem, rng,
                          counting("if calls == 3 then while true do end end return true"),
                          limit);
    auto solver = std::make_unique<kestrin::DDSolver>();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(dealer.deal(*solver), 1.0L);
    const long double start = processUserSeconds();
    EXPECT_THROW(dealer.deal(*solver), ScriptTimeout);
    EXPECT_LT(processUserSeconds() - start, limit + 2.0L);
    EXPECT_EQ(globalNumber(dealer.luaState, "calls"), 3);
    // A later deal of the same dealer runs under a fresh limit.
    EXPECT_EQ(dealer.deal(*solver), 1.0L);
}

TEST(LuaCardsDealer, ScriptThatDoesNotCompileFailsTheFactory) {
    const SingleDummyProblem problem = minorsUnknown();
    std::mt19937_64 rng(4);
    LuaCardsDealer::Factory plain("return (");
    EXPECT_THROW(plain.create(problem, rng), std::invalid_argument);
    LuaCardsWFromHistoryDealer::Factory history("if then", 52);
    EXPECT_THROW(history.create(problem, rng), std::invalid_argument);
}

TEST(LuaCardsWFromHistoryDealer, MultipliesTheHistoryWeight) {
    const SingleDummyProblem problem = minorsUnknown();
    std::mt19937_64 rng(6);
    LuaCardsWFromHistoryDealer::Factory factory("return 0.5", 52);
    std::unique_ptr<CardsDealer> dealer(factory.create(problem, rng));
    auto solver = std::make_unique<kestrin::DDSolver>();
    // Nothing played: the history weight is 2^30.
    EXPECT_EQ(dealer->deal(*solver), 0.5L * 1073741824.0L);
    EXPECT_EQ(solver->cardsLeft, 52);
}

TEST(LuaCardsDealer, ModifiedTriesRunTheModifier) {
    const SingleDummyProblem problem = minorsUnknown();
    std::mt19937_64 rng(6);
    LuaCardsDealer dealer(problem, rng, "return true");
    int calls = 0;
    const CardsDealer::Modifier modifier = [&calls](kestrin::Hands& hands, CardsDealer& d) {
        ++calls;
        d.problem->dealHidden(hands[kestrin::West], hands[kestrin::East], *d.rng);
    };
    auto solver = std::make_unique<kestrin::DDSolver>();
    EXPECT_EQ(dealer.dealModified(*solver, modifier), 1.0L);
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(dealer.dealModified(*solver, CardsDealer::Modifier()), std::bad_function_call);
}
