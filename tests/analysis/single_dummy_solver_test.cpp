/*
 * Checks how SingleDummySolverWithResultsMT turns per-card sums and weights into values, best
 * cards and texts. ScriptedSolver replaces the sampling with a fixed list of credits added on
 * every pass and records each seed it is given. The tests call calculateSamples, calculateFor and
 * reset, then read samples, results, best and the text views, including exact ties, means that
 * differ in the last bit and weights that are huge, infinite or not a number.
 */
#include "analysis/single_dummy_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "problem_fixtures.h"

using fixtures::card;
using fixtures::cardSet;

namespace {

// One fixed credit: the card, the value added and the weight it is added with.
struct Credit {
    const char* card;
    double value;
    long double weight;
};

// An estimator whose every sample credits a fixed list; counts its passes.
class ScriptedSolver : public SingleDummySolverWithResultsMT {
public:
    ScriptedSolver(const SingleDummyProblem* problem, std::vector<Credit> credits)
        : SingleDummySolverWithResultsMT(problem, nullptr, 1), credits(std::move(credits)) {}

    // Each pass adds every credit and counts one sample; the do-while makes one pass even when the
    // timer allows none, so a zero budget still gives one sample.
    void calculateInThread(Results& table, unsigned& count, TimerBase& timer, unsigned seed) override {
        seeds.push_back(seed);
        do {
            for (const Credit& c : credits) {
                const std::uint32_t packed = card(c.card);
                // packed & 0xff is the suit and packed >> 16 the rank bit, undoing card's suit |
                // rank << 16.
                table.add(packed & 0xff, packed >> 16, c.value, c.weight);
            }
            ++count;
        } while (timer.keepGoing());
    }

    std::vector<Credit> credits;
    std::vector<unsigned> seeds;
};

// Cards from every suit and both ends of the ranks, each checked to show ? in an empty table.
const char* const kAllCards[] = {"C2", "D7", "HT", "SA", "CA", "HQ"};

TEST(SingleDummySolver, EmptyTableShowsNothing) {
    SingleDummyProblem problem = fixtures::defaultProblem();
    // Playing S2 puts dummy on play; with no credits the table stays empty.
    problem.playCard(card("S2"));
    ScriptedSolver solver(&problem, {});
    for (const char* c : kAllCards) {
        EXPECT_EQ(solver.cardValueText(card(c)), "?") << c;
        EXPECT_EQ(solver.cardText(card(c)), "?") << c;
        EXPECT_FALSE(solver.isBest(card(c))) << c;
    }
    EXPECT_EQ(solver.bestCards(), 0u);
    EXPECT_EQ(solver.samplesText(), "Sample size: 0");
    EXPECT_EQ(solver.name(), "Unknown multi-thread");
    EXPECT_EQ(solver.fullName(), "Unknown multi-thread");
    EXPECT_EQ(solver.threads, 0u);
}

TEST(SingleDummySolver, DefenderOnPlayLeavesEverythingUnchanged) {
    SingleDummyProblem problem = fixtures::defaultProblem();  // West leads
    ScriptedSolver solver(&problem, {{"SA", 1, 1}});
    // West, a defender, is on play, so no sample is taken and calculateInThread is never called.
    solver.calculateSamples(3);
    EXPECT_EQ(solver.samples, 0u);
    EXPECT_TRUE(solver.seeds.empty());
    EXPECT_EQ(solver.cardValueText(card("SA")), "?");
}

TEST(SingleDummySolver, TiesAreAllBestAndTheLowestCardIsBestEntry) {
    SingleDummyProblem problem = fixtures::defaultProblem();
    problem.playCard(card("S2"));  // dummy on play
    ScriptedSolver solver(&problem, {{"HA", 3, 1}, {"S5", 0.75, 2}, {"D9", 3, 1}, {"C9", 3, 2}, {"H2", 1, 1}});
    // calculateSamples(n) gives n + 1 samples here, the first pass plus one per true answer from
    // the timer.
    solver.calculateSamples(1);  // two samples
    EXPECT_EQ(solver.samples, 2u);
    EXPECT_EQ(solver.samplesText(), "Sample size: 2");
    // C9 (index 28) and D9 (29) and HA tie at 3; the clubs nine comes first.
    ASSERT_NE(solver.best, nullptr);
    EXPECT_EQ(solver.best, &solver.results[resultIndex(card("C9"))]);
    EXPECT_EQ(solver.bestCards(), cardSet("HA") | cardSet("D9") | cardSet("C9"));
    for (const char* c : {"HA", "D9", "C9"}) EXPECT_TRUE(solver.isBest(card(c))) << c;
    for (const char* c : {"S5", "H2", "SA"}) EXPECT_FALSE(solver.isBest(card(c))) << c;
    EXPECT_EQ(solver.cardValueText(card("HA")), "3.00");
    // S5 has 0.75 × 2 = 1.5 summed per sample over weight 2, a mean of 0.75.
    EXPECT_EQ(solver.cardValueText(card("S5")), "0.75");
    EXPECT_EQ(solver.cardValueText(card("SK")), "?");
}

TEST(SingleDummySolver, MeansThatDifferInTheLastBitDoNotTie) {
    SingleDummyProblem problem = fixtures::defaultProblem();
    problem.playCard(card("S2"));
    // 0.1 + 0.2 is a hair above 0.3 in double, so HK alone is best: means are compared exactly,
    // with no tolerance.
    ScriptedSolver solver(&problem, {{"HA", 0.3, 1}, {"HK", 0.1 + 0.2, 1}});
    solver.calculateSamples(0);
    ASSERT_NE(0.3, 0.1 + 0.2);
    EXPECT_EQ(solver.bestCards(), cardSet("HK"));
}

TEST(SingleDummySolver, CalculationsAccumulateUntilReset) {
    SingleDummyProblem problem = fixtures::defaultProblem();
    problem.playCard(card("S2"));
    ScriptedSolver solver(&problem, {{"HA", 1, 1}});
    solver.calculateSamples(0);
    solver.credits = {{"HA", 0, 1}};
    // The first call takes 1 sample of value 1 and this one 3 of value 0, so HA has 1 / 4 = 0.25
    // from 4 samples.
    solver.calculateSamples(2);
    EXPECT_EQ(solver.samples, 4u);
    EXPECT_EQ(solver.cardValueText(card("HA")), "0.25");
    EXPECT_EQ(solver.seeds.size(), 2u);
    // reset empties samples, best and the table, so later calls start again.
    solver.reset();
    EXPECT_EQ(solver.samples, 0u);
    EXPECT_EQ(solver.best, nullptr);
    EXPECT_EQ(solver.cardValueText(card("HA")), "?");
    EXPECT_EQ(solver.bestCards(), 0u);
}

TEST(SingleDummySolver, ZeroBudgetStillTakesOneSample) {
    SingleDummyProblem problem = fixtures::defaultProblem();
    problem.playCard(card("S2"));
    ScriptedSolver solver(&problem, {{"HA", 1, 1}});
    // A zero time budget still makes one pass.
    solver.calculateFor(0);
    EXPECT_EQ(solver.samples, 1u);
}

// Weights up to the largest double, and beyond it as a history weight times
// a constraint's value gives, keep every mean; a weight that is not a number
// leaves its cards without a value, never best.
TEST(SingleDummySolver, CardValuesAreNumbersOrNone) {
    const long double largest = std::numeric_limits<double>::max();
    const struct {
        const char* name;
        long double weight;
        const char* ace;  // value of the heart ace, credited 3 with the weight
        const char* best;
    } cases[] = {
        {"1e308", 1e308L, "3.00", "HA"},
        {"largest double", largest, "3.00", "HA"},
        {"2^30 x largest double", 1073741824.0L * largest, "3.00", "HA"},
        {"smallest double", std::numeric_limits<double>::denorm_min(), "3.00", "HA"},
        {"inf", HUGE_VALL, "?", "HQ"},
        {"-inf", -HUGE_VALL, "?", "HQ"},
        {"nan", std::numeric_limits<long double>::quiet_NaN(), "?", "HQ"},
    };
    SingleDummyProblem problem = fixtures::defaultProblem();
    problem.playCard(card("S2"));
    for (const auto& c : cases) {
        // HA and HK share the weight under test; HQ at weight 1 has value 2, and is best whenever
        // HA has no value.
        ScriptedSolver solver(&problem, {{"HA", 3, c.weight}, {"HK", 1, c.weight}, {"HQ", 2, 1}});
        solver.calculateSamples(1);
        EXPECT_EQ(solver.cardValueText(card("HA")), c.ace) << c.name;
        EXPECT_EQ(solver.cardValueText(card("HQ")), "2.00") << c.name;
        EXPECT_EQ(solver.bestCards(), cardSet(c.best)) << c.name;
        EXPECT_EQ(solver.isBest(card("HA")), std::string(c.best) == "HA") << c.name;
    }
}

// A card without a value is never the best one, wherever it lies in the
// table: first, where it would be the first candidate, or last, where it
// would be compared with the best so far. Were it taken as best, every card
// would tie with its infinite products.
TEST(SingleDummySolver, ACardWithoutAValueIsNeverBest) {
    const struct {
        const char* card;  // credited with an infinite weight
        const char* where;
    } cases[] = {
        {"C2", "first in the table"},
        {"H8", "between the valued cards"},
        {"SA", "last in the table"},
    };
    SingleDummyProblem problem = fixtures::defaultProblem();
    problem.playCard(card("S2"));
    for (const auto& c : cases) {
        // Only the card under test has infinite weight; HQ (value 2) must be the single best and
        // D4 (value 1) not.
        ScriptedSolver solver(&problem, {{c.card, 3, HUGE_VALL}, {"HQ", 2, 1}, {"D4", 1, 1}});
        solver.calculateSamples(1);
        EXPECT_EQ(solver.cardValueText(card(c.card)), "?") << c.card << ", " << c.where;
        EXPECT_EQ(solver.bestCards(), cardSet("HQ")) << c.card << ", " << c.where;
        EXPECT_FALSE(solver.isBest(card(c.card))) << c.card << ", " << c.where;
        EXPECT_TRUE(solver.isBest(card("HQ"))) << c.card << ", " << c.where;
        EXPECT_FALSE(solver.isBest(card("D4"))) << c.card << ", " << c.where;
    }
}

TEST(SingleDummySolver, WinLoseMeanOfOneIsNoPercentage) {
    SingleDummyProblem problem = fixtures::defaultProblem();
    problem.playCard(card("S2"));
    // A mean of exactly 1 still prints as 1.00, not as a percentage.
    ScriptedSolver solver(&problem, {{"HA", 1, 1}, {"HK", 0, 1}});
    solver.calculateSamples(0);
    EXPECT_EQ(solver.cardValueText(card("HA")), "1.00");
    EXPECT_EQ(solver.cardValueText(card("HK")), "0.00");
}

}  // namespace
