// The Dual estimator family: names, exact values when nothing is unknown,
// sample counts under a fixed number of samples, and weights.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/lua_dealers.h"
#include "dual_fixtures.h"
#include "kestrin/dd_solver.h"
#include "problem_fixtures.h"
#include "test_scale.h"

using namespace dual_test;
using kestrin::Move;

namespace {

FourCardProblem four;

// Engine values of the root moves on the one deal the problem allows.
kestrin::RootMoveList exactValues(const SingleDummyProblem& problem, bool winLose) {
    auto solver = std::make_unique<kestrin::DDSolver>();
    solver->hands.hands = four.deal();
    problem.loadPosition(*solver);
    kestrin::Trick trick{};
    trick.fromHistory(problem.played, problem.trump);
    kestrin::RootMoveList moves;
    buildRootMoves(*solver, trick, problem.seatOnPlay(), moves);
    if (winLose)
        solver->winLoseForMoves(problem.tricksNeeded(), problem.seatOnPlay(), &trick, moves.begin(), moves.end);
    else
        solver->tricksForMoves(problem.seatOnPlay(), &trick, moves.begin(), moves.end);
    return moves;
}

void expectMeans(const SingleDummySolverWithResults& solver, const kestrin::RootMoveList& expected) {
    for (const Move* m = expected.moves; m != expected.end; ++m)
        for (unsigned rest = m->group; rest; rest &= rest - 1) {
            const ResultEntry& e = solver.results[resultIndex(m->suit, static_cast<std::uint16_t>(rest & (0u - rest)))];
            ASSERT_GT(e.weight, 0) << "suit " << int(m->suit) << " group " << m->group;
            EXPECT_NEAR(e.sum / e.weight, m->value, 1e-9) << "suit " << int(m->suit) << " group " << m->group;
        }
}

// Every deal weighs less than the smallest double.
class TinyWeightDealer : public SimpleW1Dealer {
public:
    using SimpleW1Dealer::SimpleW1Dealer;
    long double deal(kestrin::DDSolver& solver) override {
        SimpleW1Dealer::deal(solver);
        return 1e-4000L;
    }
};

// Every deal weighs the same given weight.
class FixedWeightDealer : public SimpleW1Dealer {
public:
    FixedWeightDealer(const SingleDummyProblem& p, std::mt19937_64& rng, long double weight)
        : SimpleW1Dealer(p, rng), weight(weight) {}
    long double deal(kestrin::DDSolver& solver) override {
        SimpleW1Dealer::deal(solver);
        return weight;
    }
    long double dealModified(kestrin::DDSolver& solver, const Modifier& modifier) override {
        SimpleW1Dealer::dealModified(solver, modifier);
        return weight;
    }
    long double weight;
};

class FixedWeightFactory : public CardsDealer::Factory {
public:
    explicit FixedWeightFactory(long double weight) : weight(weight) {}
    CardsDealer* create(const SingleDummyProblem& p, std::mt19937_64& rng) override {
        return new FixedWeightDealer(p, rng, weight);
    }
    long double weight;
};

// Remembers the East-West layout of every deal it loads.
std::vector<kestrin::Hands> loadedDeals;
class RecordingDealer : public SimpleW1Dealer {
public:
    using SimpleW1Dealer::SimpleW1Dealer;
    long double deal(kestrin::DDSolver& solver) override {
        const long double w = SimpleW1Dealer::deal(solver);
        loadedDeals.push_back(solver.hands.hands);
        return w;
    }
    long double dealModified(kestrin::DDSolver& solver, const Modifier& modifier) override {
        const long double w = SimpleW1Dealer::dealModified(solver, modifier);
        loadedDeals.push_back(solver.hands.hands);
        return w;
    }
};

}  // namespace

TEST(DualEstimators, FullNamesOfTheTenChoices) {
    const SingleDummyProblem problem = four.make(true, true);
    for (const SolverChoice& choice : solverChoices())
        EXPECT_EQ(choice.make(&problem, plainFactory())->fullName(), choice.fullName);
}

TEST(DualEstimators, HybridNameWritesTheMixFactorInFull) {
    const SingleDummyProblem problem = four.make(true, true);
    struct Case {
        double mix;
        const char* name;
    };
    for (const Case c : {Case{0.001, "Hybrid 0.001"}, Case{0.25, "Hybrid 0.25"},
                         Case{0.1, "Hybrid 0.10000000000000001"}, Case{0, "Hybrid 0"}})
        EXPECT_EQ(HybridDualMCSolver(&problem, plainFactory(), c.mix, 1).name(), c.name);
}

TEST(DualEstimators, NothingUnknownGivesTheEngineValues) {
    struct Case {
        bool knownEast, knownWest;
    };
    // Both hands known, or every unknown card bound for West.
    for (const Case layout : {Case{true, true}, Case{true, false}}) {
        SingleDummyProblem problem = four.make(layout.knownEast, layout.knownWest);
        for (std::int8_t taken : {5, 6}) {
            problem.tricksTaken = taken;
            for (const SolverChoice& choice : solverChoices()) {
                SCOPED_TRACE(choice.fullName + " tricks taken " + std::to_string(taken) +
                             (layout.knownWest ? "" : ", West unknown"));
                const bool winLose = choice.fullName.find("win-lose") != std::string::npos;
                auto solver = choice.make(&problem, plainFactory());
                solver->calculateSamples(7);
                expectMeans(dynamic_cast<SingleDummySolverWithResults&>(*solver), exactValues(problem, winLose));
            }
        }
    }
}

TEST(DualEstimators, SampleCountsUnderAnIterationCounter) {
    // Every deal of this problem is decisive, so the counts follow the loops:
    // Dual and Dual Swap count pairs (n + 1 when n more are allowed);
    // Biggest-Set counts one per pass plus one per decisive evaluation;
    // Hybrid one per decisive deal plus one per pair.
    struct Case {
        int choice;
        unsigned n;
        unsigned samples;
    };
    const Case cases[] = {
        {2, 0, 1},  {2, 12, 13}, {3, 4, 5},    // Dual
        {6, 0, 1},  {6, 12, 13}, {7, 4, 5},    // Dual Swap
        {4, 0, 3},  {4, 5, 7},   {5, 6, 9},    // Biggest-Set: passes P with P(P+1)/2 >= n + 1
        {8, 0, 3},  {8, 2, 6},   {9, 3, 8},    // Hybrid
    };
    const auto choices = solverChoices();
    for (bool bothUnknown : {false, true}) {
        const SingleDummyProblem problem = four.make(!bothUnknown, !bothUnknown);
        for (const Case& c : cases) {
            SCOPED_TRACE(choices[c.choice].fullName + " n " + std::to_string(c.n) +
                         (bothUnknown ? " unknown defenders" : " known defenders"));
            auto solver = choices[c.choice].make(&problem, plainFactory());
            solver->calculateSamples(c.n);
            EXPECT_EQ(dynamic_cast<SingleDummySolverWithResults&>(*solver).samples, c.samples);
        }
    }
}

TEST(DualEstimators, FirstPairIsCreditedWithBothWeights) {
    const SingleDummyProblem problem = four.make(true, true);
    DualSolverSD solver(&problem, plainFactory(), 1);
    solver.calculateSamples(0);
    const ResultEntry& spadeTwo = solver.results[resultIndex(kestrin::Spades, kestrin::rankDeuce)];
    EXPECT_EQ(spadeTwo.weight, 2.0);
}

TEST(DualEstimators, DefenderOnPlayLeavesTheTableAlone) {
    SingleDummyProblem problem = four.make(true, true);
    problem.setFirstLeader(kestrin::West);
    for (const SolverChoice& choice : solverChoices()) {
        auto solver = choice.make(&problem, plainFactory());
        solver->calculateSamples(3);
        EXPECT_EQ(solver->samplesText(), "Sample size: 0") << choice.fullName;
    }
}

TEST(DualEstimators, WeightsBelowTheSmallestDoubleStayPositive) {
    const SingleDummyProblem problem = four.make(true, true);
    std::mt19937_64 rng(1);
    TinyWeightDealer dealer(problem, rng);
    EXPECT_EQ(dealtSolver(dealer, newDealSolver())->weight, 1e-4000L);

    auto factory = std::make_shared<CardsDealer::SimpleFactory<TinyWeightDealer>>();
    const auto choices = solverChoices();
    for (int i = 2; i < 10; ++i) {
        auto solver = choices[i].make(&problem, factory);
        solver->calculateSamples(3);
        const ResultEntry& e = dynamic_cast<SingleDummySolverWithResults&>(*solver)
                                   .results[resultIndex(kestrin::Spades, kestrin::rankDeuce)];
        EXPECT_GT(e.weight, 0) << choices[i].fullName;
        EXPECT_FALSE(std::isnan(e.sum)) << choices[i].fullName;
        EXPECT_FALSE(solver->bestCards() == 0) << choices[i].fullName;
    }
}

// Only the ratios of the weights count: weights up to the largest double, a
// history weight times that, or far below the smallest double give every
// estimator the card values and best cards of weight 1, from the same seed.
TEST(DualEstimators, WeightsAtTheEndsOfTheRangeGiveTheValuesOfWeightOne) {
    const long double largest = std::numeric_limits<double>::max();
    const auto history = [](const char* constraint) {
        return std::make_shared<LuaCardsWFromHistoryDealer::Factory>(constraint, 52,
                                                                     testing_support::generousLimitSeconds);
    };
    const struct {
        const char* name;
        std::shared_ptr<CardsDealer::Factory> factory, unit;
    } cases[] = {
        {"1e308", std::make_shared<FixedWeightFactory>(1e308L), plainFactory()},
        {"largest double", std::make_shared<FixedWeightFactory>(largest), plainFactory()},
        {"2^30 x largest double", std::make_shared<FixedWeightFactory>(1073741824.0L * largest), plainFactory()},
        {"smallest double", std::make_shared<FixedWeightFactory>(std::numeric_limits<double>::denorm_min()),
         plainFactory()},
        {"1e-4000", std::make_shared<FixedWeightFactory>(1e-4000L), plainFactory()},
        // The history weight, 2^30 with nothing played, times the constraint's value.
        {"history x largest double", history("return 1.7976931348623157e308"), history("return 1")},
    };
    const SingleDummyProblem problem = four.make(false, false);
    constexpr unsigned kSeed = 20270101;
    const auto choices = solverChoices();
    for (const auto& c : cases)
        for (const SolverChoice& choice : choices) {
            SCOPED_TRACE(choice.fullName + ", weight " + c.name);
            auto weighed = choice.make(&problem, c.factory);
            auto unit = choice.make(&problem, plainFactory());
            unit->factory = c.unit;
            for (SingleDummySolver* solver : {weighed.get(), unit.get()}) {
                auto& s = dynamic_cast<SingleDummySolverWithResultsMT&>(*solver);
                IterationCounter counter(12);
                s.calculateInThread(s.results, s.samples, counter, kSeed);
                s.updateBest();
            }
            const auto& w = dynamic_cast<const SingleDummySolverWithResults&>(*weighed);
            const auto& u = dynamic_cast<const SingleDummySolverWithResults&>(*unit);
            for (int i = 0; i < kCardEntries; ++i) {
                const std::string text = formatResultValue(w.results[i], false, 2);
                EXPECT_TRUE(text == "?" || std::isfinite(std::stod(text))) << "entry " << i << ": " << text;
                ASSERT_EQ(hasMean(w.results[i]), hasMean(u.results[i])) << "entry " << i;
                if (hasMean(u.results[i])) {
                    EXPECT_NEAR(static_cast<double>(w.results[i].sum / w.results[i].weight),
                                static_cast<double>(u.results[i].sum / u.results[i].weight), 1e-12)
                        << "entry " << i;
                }
            }
            EXPECT_NE(u.bestCards(), 0u);
            EXPECT_EQ(w.bestCards(), u.bestCards());
        }
}

TEST(DualEstimators, SwapDealsAreOneExchangeFromTheirAnchor) {
    const SingleDummyProblem problem = four.make(false, false);
    loadedDeals.clear();
    DualSolverSwap solver(&problem, std::make_shared<CardsDealer::SimpleFactory<RecordingDealer>>(), 1);
    // Three cycles of four new deals credit 10 pairs each.
    solver.calculateSamples(29);
    ASSERT_EQ(loadedDeals.size(), 13u);
    for (std::size_t i = 1; i < loadedDeals.size(); ++i) {
        // The first deal anchors new deals 1-4, the fourth new deal 5-8, ...
        const kestrin::Hands& anchor = loadedDeals[4 * ((i - 1) / 4)];
        const kestrin::Hands& fresh = loadedDeals[i];
        EXPECT_EQ(fresh[kestrin::North], anchor[kestrin::North]);
        EXPECT_EQ(fresh[kestrin::South], anchor[kestrin::South]);
        EXPECT_EQ(kestrin::cardCount(fresh[kestrin::West] & ~anchor[kestrin::West]), 1) << "deal " << i;
        EXPECT_EQ(fresh[kestrin::West] | fresh[kestrin::East], anchor[kestrin::West] | anchor[kestrin::East]);
        EXPECT_EQ(kestrin::cardCount(fresh[kestrin::West]), 4);
    }
    EXPECT_EQ(solver.samples, 30u);
}

TEST(DualEstimators, BiggestSetCreditsWholeBatchesAndCompleteDeals) {
    // Known defenders: every deal is the same and decisive. A batch of 62
    // deals asks the timer 61 x 62 / 2 = 1891 times; a deal whose pairs are
    // cut short is left out of the credit.
    struct Case {
        unsigned n;
        double weight;  // of one card: deals x batch weight, summed over batches
    };
    const Case cases[] = {
        {1889, 61.0 * 61},        // stopped inside the 62nd deal's pairs
        {1890, 62.0 * 62},        // stopped after its last pair
        {1891, 62.0 * 62 + 2 * 2},  // the full batch, then one pair of the next
    };
    const SingleDummyProblem problem = four.make(true, true);
    const kestrin::RootMoveList exact = exactValues(problem, false);
    for (const Case& c : cases) {
        DualBiggestSet solver(&problem, plainFactory(), 1);
        solver.calculateSamples(c.n);
        const Move& first = exact.moves[0];
        const ResultEntry& e = solver.results[resultIndex(first.suit, first.card)];
        EXPECT_EQ(e.weight, c.weight) << "n " << c.n;
        expectMeans(solver, exact);
    }
}

TEST(DualEstimators, HybridScalesThePairTable) {
    const SingleDummyProblem problem = four.make(true, true);
    const kestrin::RootMoveList exact = exactValues(problem, false);
    const Move& first = exact.moves[0];
    struct Case {
        double mix;
        double weight;  // two decisive deals of weight 1 and their one pair
    };
    for (const Case c : {Case{0.001, 2.002}, Case{0, 2.0}, Case{1, 4.0}}) {
        HybridDualMCSolver solver(&problem, plainFactory(), c.mix, 1);
        solver.calculateSamples(0);
        EXPECT_DOUBLE_EQ(solver.results[resultIndex(first.suit, first.card)].weight, c.weight) << c.mix;
        expectMeans(solver, exact);
    }
}

TEST(DualEstimators, ReusedSolversGiveTheAnswersOfNewOnes) {
    // As in the GUI: an estimator calculates, a card is played, and it
    // calculates again with the solvers it kept, now for a shorter hand.
    // An estimator that keeps no solver (each one it takes is new) must find
    // the same table from the same seed. Biggest-Set runs past its first
    // batch, so its solvers are also dealt again within a calculation. Seven
    // cards a hand, 14 of them unknown; after the trick 10.
    SingleDummyProblem problem = fixtures::defaultProblem();
    std::mt19937_64 rng(3);
    problem.randomize(rng, 7);
    const SingleDummyProblem start = problem;
    constexpr unsigned kSeed = 20261215;
    const auto choices = solverChoices();
    for (int i = 2; i < 10; ++i) {
        SCOPED_TRACE(choices[i].fullName);
        const bool biggestSet = i == 4 || i == 5;
        const unsigned n = static_cast<unsigned>(testing_support::scaled(biggestSet ? 2000 : 300));
        problem = start;
        std::mt19937_64 play(3);
        auto kept = choices[i].make(&problem, plainFactory());
        auto& keeping = dynamic_cast<DualSolverSD&>(*kept);
        IterationCounter first(n);
        keeping.calculateInThread(keeping.results, keeping.samples, first, kSeed);
        ASSERT_GT(keeping.spares.size(), 0u);

        fixtures::playRandomly(problem, play, 4);
        while (problem.seatOnPlay() & 1) fixtures::playRandomly(problem, play, 1);
        keeping.reset();
        IterationCounter again(n);
        keeping.calculateInThread(keeping.results, keeping.samples, again, kSeed + 1);

        auto fresh = choices[i].make(&problem, plainFactory());
        auto& unkept = dynamic_cast<DualSolverSD&>(*fresh);
        unkept.spares = SpareSolvers(0);
        IterationCounter counter(n);
        unkept.calculateInThread(unkept.results, unkept.samples, counter, kSeed + 1);

        EXPECT_EQ(keeping.samples, unkept.samples);
        for (int e = 0; e < kCardEntries; ++e) {
            EXPECT_EQ(keeping.results[e].sum, unkept.results[e].sum) << "entry " << e;
            EXPECT_EQ(keeping.results[e].weight, unkept.results[e].weight) << "entry " << e;
        }
    }
}
