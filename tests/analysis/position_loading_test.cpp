/*
 * Checks how SingleDummyProblem loads a deal into a DDSolver, either at the current card or at any
 * index of the play history. dealInto and dealIntoAt deal a layout and load it, while loadPosition
 * and loadPositionAt load hands already placed in the solver. returnPlayedCards gives cards played
 * after index k back to their players, so loading at k can be compared, through the Position
 * fixture, with a copy of the problem undone to k cards. dealFromHands is checked to exchange
 * exactly one card between the defenders.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "analysis/single_dummy_problem.h"
#include "kestrin/dd_solver.h"
#include "problem_fixtures.h"
#include "test_scale.h"

using fixtures::Position;
using fixtures::hand;
using kestrin::CardSet;
using kestrin::DDSolver;

namespace {

// Six cards in: one full trick plus two cards of the current trick. Those two stay in their
// players' prepared hands but are left out of remaining, and cardsLeft is 52 − 6 = 46.
TEST(PositionLoading, MidTrickPreparedHandsHoldTheTrickRemainingDoesNot) {
    SingleDummyProblem p = fixtures::defaultProblem();
    p.trump = kestrin::Spades;
    fixtures::play(p, {"D2", "D8", "D3", "DK", "H3", "C4"});
    std::mt19937_64 rng(1);
    auto solver = std::make_unique<DDSolver>();
    p.dealInto(*solver, rng);
    const CardSet trickCards = fixtures::cardSet("H3") | fixtures::cardSet("C4");
    EXPECT_EQ(solver->trump, kestrin::Spades);
    EXPECT_EQ(solver->remaining, p.cardsInPlay());
    EXPECT_EQ(solver->remaining & trickCards, 0u);
    EXPECT_EQ(solver->cardsLeft, 46);
    EXPECT_EQ(solver->cardsInTrick(), 2);
    EXPECT_TRUE(solver->hands.hands[2] & fixtures::cardSet("H3"));
    EXPECT_TRUE(solver->hands.hands[3] & fixtures::cardSet("C4"));
    EXPECT_EQ(solver->hands.hands.allCards() & hand("..K832."), 0u);  // earlier trick is gone
    // The stored suit-length key must match one recomputed from the loaded cards and hands.
    EXPECT_EQ(solver->suitLengthKey, kestrin::suitLengthKey(solver->remaining, solver->hands.hands));
}

// Loading at index 0 restores the full pack with 13 cards a hand, even though five cards have been
// played.
TEST(PositionLoading, StartOfPlayHoldsTheWholeDeal) {
    SingleDummyProblem p = fixtures::defaultProblem();
    fixtures::play(p, {"D2", "D8", "D3", "DK", "H3"});
    std::mt19937_64 rng(2);
    auto solver = std::make_unique<DDSolver>();
    p.dealIntoAt(*solver, rng, 0);
    EXPECT_EQ(solver->remaining, kestrin::fullPack);
    EXPECT_EQ(solver->cardsLeft, 52);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(kestrin::cardCount(solver->hands.hands[s]), 13) << s;
}

// Loading at card k of a history must equal loading the problem taken back
// to k cards, with the same layout.
TEST(PositionLoading, PositionAtCardKIsThePositionAfterKCards) {
    std::mt19937_64 rng(3);
    auto atK = std::make_unique<DDSolver>();
    auto after = std::make_unique<DDSolver>();
    for (int round = 0; round < testing_support::scaled(60); ++round) {
        SingleDummyProblem p = fixtures::defaultProblem();
        p.trump = static_cast<int>(rng() % 5);
        // n runs from 0 to 48 and k from 0 to n inclusive, so loading at the very last card is
        // covered.
        const int n = static_cast<int>(rng() % 49);
        fixtures::playRandomly(p, rng, n);
        const int k = static_cast<int>(rng() % (n + 1));
        kestrin::Hands layout{};
        p.dealHands(layout, rng);

        atK->hands.hands = layout;
        p.loadPositionAt(*atK, static_cast<std::int8_t>(k));

        SingleDummyProblem q = p;
        while (static_cast<int>(q.played.size()) > k) q.undoCard();
        kestrin::Hands back = layout;
        // Cards played from index k up to n go back into the layout, so it matches the hands the
        // undone copy expects.
        p.returnPlayedCards(back, k, n);
        after->hands.hands = back;
        q.loadPosition(*after);
        ASSERT_TRUE(Position(*atK) == Position(*after)) << "round " << round << " n " << n << " k " << k;
    }
}

// Loading at played.size() must equal loadPosition, and out-of-range indices are clamped: 60 acts
// like the end and −5 like 0.
TEST(PositionLoading, AtCurrentCardEqualsLoadPosition) {
    std::mt19937_64 rng(4);
    auto a = std::make_unique<DDSolver>();
    auto b = std::make_unique<DDSolver>();
    SingleDummyProblem p = fixtures::defaultProblem();
    fixtures::playRandomly(p, rng, 23);
    kestrin::Hands layout{};
    p.dealHands(layout, rng);
    a->hands.hands = layout;
    b->hands.hands = layout;
    p.loadPosition(*a);
    p.loadPositionAt(*b, static_cast<std::int8_t>(p.played.size()));
    EXPECT_TRUE(Position(*a) == Position(*b));
    // Indices outside the history stay inside it.
    b->hands.hands = layout;
    p.loadPositionAt(*b, 60);
    EXPECT_TRUE(Position(*a) == Position(*b));
    auto c = std::make_unique<DDSolver>();
    c->hands.hands = layout;
    p.loadPositionAt(*c, 0);
    b->hands.hands = layout;
    p.loadPositionAt(*b, -5);
    EXPECT_TRUE(Position(*c) == Position(*b));
}

// Seats 0 and 2 are untouched, seats 3 and 1 each gain exactly one card from the other, and with
// nothing played remaining is the full pack.
TEST(PositionLoading, DealFromHandsExchangesOneCardPair) {
    SingleDummyProblem p = fixtures::defaultProblem();
    std::mt19937_64 rng(5);
    kestrin::Hands layout{};
    p.dealHands(layout, rng);
    auto solver = std::make_unique<DDSolver>();
    p.dealFromHands(*solver, layout, rng);
    const kestrin::Hands& dealt = solver->hands.hands;
    EXPECT_EQ(dealt[0], layout[0]);
    EXPECT_EQ(dealt[2], layout[2]);
    EXPECT_EQ(kestrin::cardCount(dealt[3] & ~layout[3]), 1);
    EXPECT_EQ(kestrin::cardCount(dealt[1] & ~layout[1]), 1);
    EXPECT_EQ(solver->remaining, kestrin::fullPack);
}

}  // namespace
