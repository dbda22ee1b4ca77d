#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "analysis/single_dummy_problem.h"
#include "kestrin/dd_solver.h"
#include "problem_fixtures.h"

using fixtures::Position;
using fixtures::hand;
using kestrin::CardSet;
using kestrin::DDSolver;

namespace {

constexpr long double kStart = 1073741824.0L;  // 2^30

// Two-card ending in no trump, West to lead:
//   North HA HK, South S3 C2; West and East share SA S2 H2 D2.
SingleDummyProblem twoCardEnding() { return SingleDummyProblem(hand("3...2"), hand(".AK.."), hand("A2.2.2.")); }

// Loads the start-of-play layout (played cards included) and weighs it.
long double weightOf(const SingleDummyProblem& p, CardSet west, CardSet east, std::int8_t quick,
                     DDSolver& solver) {
    CardSet played = 0;
    for (const kestrin::Card& c : p.played) played |= kestrin::cardSetOf(c);
    kestrin::Hands& deal = solver.hands.hands;
    deal[0] = p.hands[0];
    deal[2] = p.hands[2];
    deal[3] = west & ~played;
    deal[1] = east & ~played;
    p.loadPositionAt(solver, 0);
    return p.historyWeight(solver, quick);
}

TEST(HistoryWeight, WeightVectorsOfASmallEnding) {
    struct Case {
        const char* name;
        std::vector<const char*> play;
        const char* west;
        const char* east;
        std::int8_t quick;
        long double expected;
    } cases[] = {
        {"nothing played", {}, "A..2.", "2.2..", 0, kStart},
        // Uniform model: West leads from two cards, East follows from one spade.
        {"uniform lead", {"SA"}, "A.2..", "2..2.", 52, kStart / 2},
        {"uniform follow", {"SA", "HK", "S2", "S3"}, "A.2..", "2..2.", 52, kStart / 2},
        // A void defender counts its whole hand.
        {"uniform void", {"SA", "HK", "H2"}, "A2...", ".2.2.", 52, kStart / 2 / 2},
        // Double-dummy model: SA takes a trick, H2 none; 8 cards left, so the
        // best card weighs 52 - 8 + 2 = 46 and the other 2 / 2 = 1.
        {"best lead", {"SA"}, "A.2..", "2..2.", 0, kStart * 46 / 47},
        {"losing lead", {"H2"}, "A.2..", "2..2.", 0, kStart * 1 / 47},
        // East's forced spade weighs 1.
        {"forced follow", {"SA", "HK", "S2", "S3"}, "A.2..", "2..2.", 0, kStart * 46 / 47},
        // Mixed: the lead is weighed uniformly, the rest double-dummy.
        {"mixed", {"SA", "HK", "S2", "S3"}, "A.2..", "2..2.", 1, kStart / 2},
    };
    auto solver = std::make_unique<DDSolver>();
    for (const Case& c : cases) {
        SingleDummyProblem p = twoCardEnding();
        for (const char* card : c.play) p.playCard(fixtures::card(card));
        const long double w = weightOf(p, hand(c.west), hand(c.east), c.quick, *solver);
        EXPECT_NEAR(static_cast<double>(w / c.expected), 1.0, 1e-12) << c.name;
    }
}

TEST(HistoryWeight, DealAgainstTheHistoryStillWeighsMoreThanZero) {
    // East discards although this layout gives it the spade two.
    SingleDummyProblem p = twoCardEnding();
    fixtures::play(p, {"SA", "HK", "D2"});
    auto solver = std::make_unique<DDSolver>();
    const long double w = weightOf(p, hand("A.2.."), hand("2..2."), 0, *solver);
    EXPECT_EQ(w, std::numeric_limits<double>::denorm_min());
    EXPECT_GT(w, 0);
}

TEST(HistoryWeight, DefenderWithoutCardsInTheDealDividesByNothing) {
    // A layout that gives West no card at all, against a history in which
    // West led: the uniform model has no choice count to divide by.
    SingleDummyProblem p = twoCardEnding();
    p.playCard(fixtures::card("SA"));
    auto solver = std::make_unique<DDSolver>();
    kestrin::Hands& deal = solver->hands.hands;
    deal[0] = p.hands[0];
    deal[2] = p.hands[2];
    deal[1] = hand("2.2.2.");
    deal[3] = 0;
    solver->trump = p.trump;
    solver->hands.prepare();
    solver->setPosition(deal.allCards());
    const long double w = p.historyWeight(*solver, 52);
    EXPECT_TRUE(std::isfinite(static_cast<double>(w)));
    EXPECT_EQ(w, kStart);
}

TEST(HistoryWeight, LeavesTheSolverAtTheCurrentPosition) {
    std::mt19937_64 rng(7);
    for (int quick : {0, 52}) {
        SingleDummyProblem p = fixtures::defaultProblem();
        p.trump = kestrin::Hearts;
        fixtures::playRandomly(p, rng, 14);
        kestrin::Hands layout{};
        p.dealHands(layout, rng);
        auto weighed = std::make_unique<DDSolver>();
        weighed->hands.hands = layout;
        p.loadPositionAt(*weighed, 0);
        const long double w = p.historyWeight(*weighed, static_cast<std::int8_t>(quick));
        EXPECT_GT(w, 0);
        EXPECT_LE(w, kStart);
        auto loaded = std::make_unique<DDSolver>();
        loaded->hands.hands = layout;
        p.loadPosition(*loaded);
        EXPECT_TRUE(Position(*weighed).samePlay(Position(*loaded))) << quick;
        kestrin::Trick trick{};
        trick.fromHistory(p.played, p.trump);
        const int seat = p.seatOnPlay();
        EXPECT_EQ(weighed->maxTricks(seat, &trick), loaded->maxTricks(seat, &trick)) << quick;
    }
}

}  // namespace
