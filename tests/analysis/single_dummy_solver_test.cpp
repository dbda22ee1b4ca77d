#include "analysis/single_dummy_solver.h"

#include <gtest/gtest.h>

#include <vector>

#include "problem_fixtures.h"

using fixtures::card;
using fixtures::cardSet;

namespace {

struct Credit {
    const char* card;
    double value;
    double weight;
};

// An estimator whose every sample credits a fixed list; counts its passes.
class ScriptedSolver : public SingleDummySolverWithResultsMT {
public:
    ScriptedSolver(const SingleDummyProblem* problem, std::vector<Credit> credits)
        : SingleDummySolverWithResultsMT(problem, nullptr, 1), credits(std::move(credits)) {}

    void calculateInThread(Results& table, unsigned& count, TimerBase& timer, unsigned seed) override {
        seeds.push_back(seed);
        do {
            for (const Credit& c : credits) {
                const std::uint32_t packed = card(c.card);
                table.add(packed & 0xff, packed >> 16, c.value, c.weight);
            }
            ++count;
        } while (timer.keepGoing());
    }

    std::vector<Credit> credits;
    std::vector<unsigned> seeds;
};

const char* const kAllCards[] = {"C2", "D7", "HT", "SA", "CA", "HQ"};

TEST(SingleDummySolver, EmptyTableShowsNothing) {
    SingleDummyProblem problem = fixtures::defaultProblem();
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
    solver.calculateSamples(3);
    EXPECT_EQ(solver.samples, 0u);
    EXPECT_TRUE(solver.seeds.empty());
    EXPECT_EQ(solver.cardValueText(card("SA")), "?");
}

TEST(SingleDummySolver, TiesAreAllBestAndTheLowestCardIsBestEntry) {
    SingleDummyProblem problem = fixtures::defaultProblem();
    problem.playCard(card("S2"));  // dummy on play
    ScriptedSolver solver(&problem, {{"HA", 3, 1}, {"S5", 0.75, 2}, {"D9", 3, 1}, {"C9", 3, 2}, {"H2", 1, 1}});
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
    EXPECT_EQ(solver.cardValueText(card("S5")), "0.75");
    EXPECT_EQ(solver.cardValueText(card("SK")), "?");
}

TEST(SingleDummySolver, MeansThatDifferInTheLastBitDoNotTie) {
    SingleDummyProblem problem = fixtures::defaultProblem();
    problem.playCard(card("S2"));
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
    solver.calculateSamples(2);
    EXPECT_EQ(solver.samples, 4u);
    EXPECT_EQ(solver.cardValueText(card("HA")), "0.25");
    EXPECT_EQ(solver.seeds.size(), 2u);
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
    solver.calculateFor(0);
    EXPECT_EQ(solver.samples, 1u);
}

TEST(SingleDummySolver, WinLoseMeanOfOneIsNoPercentage) {
    SingleDummyProblem problem = fixtures::defaultProblem();
    problem.playCard(card("S2"));
    ScriptedSolver solver(&problem, {{"HA", 1, 1}, {"HK", 0, 1}});
    solver.calculateSamples(0);
    EXPECT_EQ(solver.cardValueText(card("HA")), "1.00");
    EXPECT_EQ(solver.cardValueText(card("HK")), "0.00");
}

}  // namespace
