/*
 * Checks the dealers that fill a double-dummy solver with a layout and a weight. The tests cover
 * five things: the weight reaches the solver unchanged at both ends of the long double range,
 * equally seeded dealers deal alike, the history dealer's weight follows the cards played, the
 * factories make their dealers, and the modifier variant lets a caller rewrite hands before
 * loading. Each test builds a problem from the fixtures, plays cards on it, then deals into new
 * solvers. Dealers hold the problem and the generator by address, so both must outlive the dealer.
 */
#include "analysis/cards_dealer.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "analysis/single_dummy_problem.h"
#include "analysis/single_dummy_solver.h"
#include "kestrin/dd_solver.h"
#include "problem_fixtures.h"

using fixtures::Position;
using fixtures::hand;
using kestrin::CardSet;
using kestrin::DDSolver;

namespace {

// Deals every layout with one weight.
class FixedWeightDealer : public SimpleW1Dealer {
public:
    FixedWeightDealer(const SingleDummyProblem& p, std::mt19937_64& rng, long double weight)
        : SimpleW1Dealer(p, rng), weight(weight) {}
    long double deal(DDSolver& solver) override {
        SimpleW1Dealer::deal(solver);
        return weight;
    }
    long double weight;
};

// A positive weight never becomes 0, nor a finite one infinite: a history
// weight times a constraint's value may lie beyond either end of a double.
TEST(CardsDealer, SolverKeepsTheDealersWeightWhole) {
    const long double largest = std::numeric_limits<double>::max();
    // 0.5 is exact. 1e-4000 and its negative lie below the smallest double, and 2^30 times the
    // largest double and its square lie beyond the largest, so any pass through double would turn
    // them into zero or infinity.
    const long double weights[] = {0.5L, 0.0L, 1e-4000L, -1e-4000L, 1073741824.0L * largest, largest * largest};
    const SingleDummyProblem p = fixtures::defaultProblem();
    // One generator serves every dealer in the loop; only the weight is checked, so the layouts it
    // draws do not matter.
    std::mt19937_64 rng(5);
    for (long double w : weights) {
        FixedWeightDealer dealer(p, rng, w);
        EXPECT_EQ(std::make_unique<DDSolver>(dealer)->weight, w) << w;
    }
}

TEST(CardsDealer, QuickCardsOfAThirdOfThePlay) {
    SingleDummyProblem p = fixtures::defaultProblem();
    // With -1 the count comes from the history: nothing played and a two-card start both give 0,
    // and eight cards give 2.
    EXPECT_EQ(historyQuickCards(p, -1), 0);
    fixtures::play(p, {"S2", "S9"});
    EXPECT_EQ(historyQuickCards(p, -1), 0);
    fixtures::play(p, {"S3", "SA", "C2", "CK", "CA", "C4"});
    EXPECT_EQ(historyQuickCards(p, -1), 2);
    // 52 and 0 come back as given, whatever has been played.
    EXPECT_EQ(historyQuickCards(p, 52), 52);
    EXPECT_EQ(historyQuickCards(p, 0), 0);
}

TEST(CardsDealer, FactoriesMakeTheirDealers) {
    SingleDummyProblem p = fixtures::defaultProblem();
    std::mt19937_64 rng(1);
    std::shared_ptr<CardsDealer::Factory> plain = std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>();
    // The pointer checks below show that the factory hands the dealer the problem and the
    // generator by address.
    std::unique_ptr<CardsDealer> a(plain->create(p, rng));
    EXPECT_NE(dynamic_cast<SimpleW1Dealer*>(a.get()), nullptr);
    EXPECT_EQ(a->problem, &p);
    EXPECT_EQ(a->rng, &rng);
    // The factory's constructor argument becomes the dealer's quickCards.
    auto weighted = std::make_shared<CardsDealer::WeightFactory<WFromHistoryDealer>>(-1);
    std::unique_ptr<CardsDealer> b(weighted->create(p, rng));
    auto* history = dynamic_cast<WFromHistoryDealer*>(b.get());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->quickCards, -1);
}

TEST(CardsDealer, PlainDealerWeighsOneAndDealsLikeAnEquallySeededOne) {
    SingleDummyProblem p = fixtures::defaultProblem();
    fixtures::play(p, {"D2", "D8"});
    // Equal seeds must give equal layouts deal after deal, so a dealer draws from nothing but its
    // generator; each deal weighs 1 and loads every card still in play.
    std::mt19937_64 r1(42), r2(42);
    SimpleW1Dealer d1(p, r1), d2(p, r2);
    auto s1 = std::make_unique<DDSolver>();
    auto s2 = std::make_unique<DDSolver>();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d1.deal(*s1), 1.0L);
        EXPECT_EQ(d2.deal(*s2), 1.0L);
        EXPECT_TRUE(Position(*s1) == Position(*s2)) << i;
        EXPECT_EQ(s1->remaining, p.cardsInPlay());
    }
}

TEST(CardsDealer, HistoryDealerWithNothingPlayedWeighs2To30) {
    SingleDummyProblem p = fixtures::defaultProblem();
    // Playing a card and undoing it leaves an empty history, so for each quickCards value the
    // weight is 2^30, which is 1073741824.
    p.playCard(fixtures::card("S2"));
    p.undoCard();
    std::mt19937_64 rng(3);
    auto solver = std::make_unique<DDSolver>();
    for (std::int8_t quick : {52, -1, 0}) {
        WFromHistoryDealer dealer(p, rng, quick);
        EXPECT_EQ(dealer.deal(*solver), 1073741824.0L) << int(quick);
    }
}

TEST(CardsDealer, HistoryDealerSearchesLikeThePlainDealer) {
    SingleDummyProblem p = fixtures::defaultProblem();
    p.trump = kestrin::Diamonds;
    fixtures::play(p, {"D2", "D8", "D3", "DK", "H3"});
    kestrin::Trick trick{};
    trick.fromHistory(p.played, p.trump);
    for (std::int8_t quick : {52, 0}) {
        std::mt19937_64 r1(9), r2(9);
        SimpleW1Dealer plain(p, r1);
        WFromHistoryDealer history(p, r2, quick);
        auto s1 = std::make_unique<DDSolver>();
        auto s2 = std::make_unique<DDSolver>();
        plain.deal(*s1);
        // Once cards are played, the history weight falls strictly between 0 and 2^30. The layout
        // still comes from the same draws as the plain dealer's, so the search must give equal
        // groups and values move by move.
        const long double w = history.deal(*s2);
        EXPECT_GT(w, 0);
        EXPECT_LT(w, 1073741824.0L);
        EXPECT_TRUE(Position(*s1).samePlay(Position(*s2)));
        RootMoveList m1, m2;
        buildRootMoves(*s1, trick, 3, m1);
        buildRootMoves(*s2, trick, 3, m2);
        ASSERT_EQ(m1.size(), m2.size());
        s1->tricksForMoves(3, &trick, m1.moves, m1.end);
        s2->tricksForMoves(3, &trick, m2.moves, m2.end);
        for (size_t i = 0; i < m1.size(); ++i) {
            EXPECT_EQ(m1.moves[i].group, m2.moves[i].group);
            EXPECT_EQ(m1.moves[i].value, m2.moves[i].value) << int(quick) << " move " << i;
        }
    }
}

TEST(CardsDealer, ModifierVariantSetsKnownHandsAndLoads) {
    SingleDummyProblem p = fixtures::defaultProblem();
    fixtures::play(p, {"D2", "D8"});
    std::mt19937_64 rng(4);
    kestrin::Hands layout{};
    p.dealHands(layout, rng);
    // The sentinel marks hands 1 and 3, so the test sees whether a failed deal touched them.
    const CardSet sentinel = hand("AKQ...");
    auto check = [&](CardsDealer& dealer, const CardSet remainingExpected) -> long double {
        auto solver = std::make_unique<DDSolver>();
        solver->hands.hands[1] = sentinel;
        solver->hands.hands[3] = sentinel;
        // An empty Modifier throws std::bad_function_call when called, and the checks below
        // require that hands 1 and 3 are still unloaded after the throw.
        EXPECT_THROW(dealer.dealModified(*solver, CardsDealer::Modifier()), std::bad_function_call);
        EXPECT_EQ(solver->hands.hands[1], sentinel);
        EXPECT_EQ(solver->hands.hands[3], sentinel);
        int calls = 0;
        // Hands 0 and 2 reach the modifier as the problem holds them. It replaces hands 1 and 3
        // with a layout the problem dealt itself, so the loaded deal stays consistent.
        auto modifier = [&](kestrin::Hands& deal, CardsDealer& from) {
            ++calls;
            EXPECT_EQ(&from, &dealer);
            EXPECT_EQ(deal[0], p.hands[0]);
            EXPECT_EQ(deal[2], p.hands[2]);
            deal[1] = layout[1];
            deal[3] = layout[3];
        };
        const long double w = dealer.dealModified(*solver, modifier);
        EXPECT_EQ(calls, 1);
        EXPECT_GT(w, 0);
        EXPECT_EQ(solver->remaining, remainingExpected);
        return w;
    };
    SimpleW1Dealer plain(p, rng);
    EXPECT_EQ(check(plain, p.cardsInPlay()), 1.0L);
    // With 52, the weight comes from the whole history: West's lead from 13 cards divides 2^30 by
    // 13.
    WFromHistoryDealer history(p, rng, 52);
    // Only West has played: a lead from 13 cards.
    EXPECT_EQ(check(history, p.cardsInPlay()), static_cast<long double>(1073741824.0 / 13));
}

}  // namespace

namespace {

class TinyWeightDealer : public SimpleW1Dealer {
public:
    using SimpleW1Dealer::SimpleW1Dealer;
    long double deal(DDSolver& solver) override {
        SimpleW1Dealer::deal(solver);
        // This weight is far below the smallest double, returned after an ordinary deal.
        return 1e-4000L;
    }
};

TEST(CardsDealer, SolverFilledByADealerKeepsATinyWeightPositive) {
    SingleDummyProblem p = fixtures::defaultProblem();
    std::mt19937_64 rng(6);
    TinyWeightDealer tiny(p, rng);
    auto solver = std::make_unique<DDSolver>(tiny);
    // The solver stores the dealer's long double weight exactly, and a plain dealer's weight stays
    // exactly 1.
    EXPECT_EQ(solver->weight, 1e-4000L);
    EXPECT_EQ(solver->remaining, p.cardsInPlay());
    SimpleW1Dealer plain(p, rng);
    auto other = std::make_unique<DDSolver>(plain);
    EXPECT_EQ(other->weight, 1.0);
}

}  // namespace
