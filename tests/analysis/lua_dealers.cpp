// Dealers constrained by a Lua filter: the accept rule at its thresholds,
// what the filter sees, and the weights they return.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "analysis/lua_dealers.h"
#include "analysis/single_dummy_problem.h"
#include "kestrin/cpu_clock.h"
#include "kestrin/dd_solver.h"
#include "scripting/lua_api.h"
#include "test_scale.h"

namespace {

using testing_support::generousLimitSeconds;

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
        // Finite weights at the ends of the double range are weights.
        {"return 1.7976931348623157e308", 1, std::numeric_limits<double>::max()},
        {"return 4.9406564584124654e-324", 200001, std::numeric_limits<double>::denorm_min()},
        // A weight that is not finite is the constraint's error.
        {"return math.huge", 200001, 1e-6},
        {"return -math.huge", 200001, 1e-6},
    };
    const SingleDummyProblem problem = minorsUnknown();
    std::mt19937_64 rng(3);
    for (const Case& c : cases) {
        LuaCardsDealer dealer(problem, rng, counting(c.body), generousLimitSeconds);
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
    LuaCardsDealer dealer(problem, rng, "return C.count(N) == 13 and C.count(W) == 13 and C.count(E) == 13",
                          generousLimitSeconds);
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
    LuaCardsDealer::Factory factory(counting("return true"), generousLimitSeconds);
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
    const long double start = threadCpuSeconds();
    EXPECT_THROW(dealer.deal(*solver), ScriptTimeout);
    EXPECT_LT(threadCpuSeconds() - start, limit + 2.0L);
    EXPECT_EQ(globalNumber(dealer.luaState, "calls"), 3);
    // A later deal of the same dealer runs under a fresh limit.
    EXPECT_EQ(dealer.deal(*solver), 1.0L);
}

// The factories give their dealers their limit: a calculation's dealers
// get the constraint's, a test's may get another.
TEST(LuaCardsDealer, FactoriesGiveTheirDealersTheirLimit) {
    const SingleDummyProblem problem = minorsUnknown();
    std::mt19937_64 rng(4);
    constexpr double limit = 0.05;
    const std::string endless = "while true do end";
    LuaCardsDealer::Factory plain(endless, limit);
    LuaCardsWFromHistoryDealer::Factory history(endless, 52, limit);
    for (CardsDealer::Factory* factory : {static_cast<CardsDealer::Factory*>(&plain),
                                          static_cast<CardsDealer::Factory*>(&history)}) {
        std::unique_ptr<CardsDealer> dealer(factory->create(problem, rng));
        auto solver = std::make_unique<kestrin::DDSolver>();
        try {
            dealer->deal(*solver);
            ADD_FAILURE() << "not stopped";
        } catch (const ScriptTimeout& e) {
            EXPECT_EQ(e.seconds(), limit);
        }
    }
}

// A constraint past its memory budget ends the deal, as one past its time
// limit does: the budget is spent, and every later try would fail on it.
TEST(LuaCardsDealer, MemoryErrorEndsTheDeal) {
    const SingleDummyProblem problem = minorsUnknown();
    std::mt19937_64 rng(5);
    const struct {
        const char* body;
        int deals;  // the deal that runs out of memory
    } cases[] = {
        {"local s = string.rep('x', 1e9) return #s > 0", 1},
        {"if calls > 2 then local t = {} for i = 1, 1e9 do t[i] = i end end return true", 3},
        {"kept = kept or {} for i = 1, 1e5 do kept[#kept + 1] = i end return true", 0},
    };
    constexpr std::size_t budget = std::size_t{16} << 20;
    for (const auto& c : cases) {
        LuaCardsDealer dealer(problem, rng, counting(c.body), generousLimitSeconds, budget);
        auto solver = std::make_unique<kestrin::DDSolver>();
        int deals = 0;
        try {
            while (deals < 100) {
                ++deals;
                dealer.deal(*solver);
            }
            ADD_FAILURE() << "memory never ran out: " << c.body;
        } catch (const ScriptOutOfMemory& e) {
            EXPECT_STREQ(e.what(), "not enough memory") << c.body;
        }
        if (c.deals > 0) {
            EXPECT_EQ(deals, c.deals) << c.body;
        }
        // One try: the error was not taken for a refused try.
        EXPECT_EQ(globalNumber(dealer.luaState, "calls"), deals) << c.body;
    }
}

// Tries that fail refuse the deal; when every try of a calculation failed,
// the factory keeps the first error for the user, until it is read.
TEST(LuaCardsDealer, FactoryKeepsTheFirstErrorWhenEveryTryFailed) {
    const SingleDummyProblem problem = minorsUnknown();
    std::mt19937_64 rng(9);
    const struct {
        const char* body;
        int deals;
        const char* kept;  // the end of the error kept, or nullptr for none
    } cases[] = {
        {"error(calls == 1 and 'twelve spades' or 'later')", 1, ":1: twelve spades"},
        // Only some tries fail: the constraint works, if rarely.
        {"if calls % 2 == 1 then error('odd') end return true", 3, nullptr},
        // Answered in the first deal, every try of the second failed: the
        // earlier answer still counts.
        {"if calls > 1 then error('later') end return true", 2, nullptr},
        {"return false", 1, nullptr},
        {"return calls == 1 and math.huge or 0/0", 1,
         "The constraints function returned inf: a deal's weight must be a finite number."},
        // Some tries weigh inf, the others are accepted.
        {"if calls % 2 == 1 then return math.huge end return true", 3, nullptr},
    };
    for (const auto& c : cases) {
        LuaCardsDealer::Factory factory(counting(c.body), generousLimitSeconds);
        {
            std::unique_ptr<CardsDealer> dealer(factory.create(problem, rng));
            auto solver = std::make_unique<kestrin::DDSolver>();
            for (int i = 0; i < c.deals; ++i) dealer->deal(*solver);
        }
        const std::string kept = factory.takeErrorsOnly();
        if (c.kept) {
            const std::string end = c.kept;
            EXPECT_EQ(kept.size() >= end.size() ? kept.substr(kept.size() - end.size()) : kept, end) << c.body;
            if (end[0] == ':') {  // Lua's own message
                EXPECT_EQ(kept.find("[string \"function filter"), 0u) << kept;
            }
        } else {
            EXPECT_EQ(kept, "") << c.body;
        }
        EXPECT_EQ(factory.takeErrorsOnly(), "") << "read once: " << c.body;
    }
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
    LuaCardsWFromHistoryDealer::Factory factory("return 0.5", 52, generousLimitSeconds);
    std::unique_ptr<CardsDealer> dealer(factory.create(problem, rng));
    auto solver = std::make_unique<kestrin::DDSolver>();
    // Nothing played: the history weight is 2^30.
    EXPECT_EQ(dealer->deal(*solver), 0.5L * 1073741824.0L);
    EXPECT_EQ(solver->cardsLeft, 52);
}

TEST(LuaCardsDealer, ModifiedTriesRunTheModifier) {
    const SingleDummyProblem problem = minorsUnknown();
    std::mt19937_64 rng(6);
    LuaCardsDealer dealer(problem, rng, "return true", generousLimitSeconds);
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
