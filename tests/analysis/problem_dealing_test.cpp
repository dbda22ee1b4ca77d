/*
 * Checks how the unknown cards are dealt between West (seat 3) and East (seat 1). dealHidden gives
 * each side the number of cards it still needs, and a chi-square test checks that every split is
 * equally likely. dealHands builds full layouts that respect show-outs and leave out played cards.
 * swapRandomCards exchanges one unknown card each way. returnPlayedCards, randomize and seeded
 * reproducibility are also covered.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "analysis/single_dummy_problem.h"
#include "problem_fixtures.h"
#include "test_scale.h"

using fixtures::card;
using fixtures::cardSet;
using fixtures::hand;
using kestrin::CardSet;

namespace {

// The default problem's unknown cards split 13–13, and the two sides are disjoint and together
// make up exactly currentUnknown.
TEST(ProblemDealing, DefaultProblemSplitsTheUnknownCards) {
    SingleDummyProblem p = fixtures::defaultProblem();
    std::mt19937_64 rng(1);
    for (int i = 0; i < 100; ++i) {
        CardSet west = 0, east = 0;
        p.dealHidden(west, east, rng);
        ASSERT_EQ(kestrin::cardCount(west), 13);
        ASSERT_EQ(kestrin::cardCount(east), 13);
        ASSERT_EQ(west & east, 0u);
        ASSERT_EQ(west | east, p.currentUnknown());
    }
}

// Chi-square of the observed splits against the uniform distribution, for
// problems whose splits can be counted: every split must be equally likely.
TEST(ProblemDealing, EverySplitIsEquallyLikely) {
    // splits is the number of distinct West holdings: C(6,3) = 20 for six unknown cards split
    // three and three, and C(5,2) = 10 when West already holds one card and takes two of five.
    struct Case {
        const char* name;
        SingleDummyProblem problem;
        int splits;
    };
    SingleDummyProblem threeThree(hand("AKQ..."), hand(".AKQ.."), hand("..AKQ.AKQ"));
    SingleDummyProblem knownWest(hand("AKQ..."), hand(".AKQ.."), hand("..AKQ.KQ"));
    knownWest.hands[3] = cardSet("CA");  // West gets two more, East three
    Case cases[] = {{"3-3", threeThree, 20}, {"2-3", knownWest, 10}};
    // 50 lies above the 0.1% point of chi-square with up to 19 degrees of freedom, enough for the
    // 20-split case.
    const double critical = 50.0;  // above the 0.1% point for up to 19 degrees of freedom
    for (Case& c : cases) {
        std::mt19937_64 rng(12345);
        // Draws scale with the split count, so each split expects 400 at scale 1; for example,
        // 8000 draws in the 3-3 case.
        const int draws = testing_support::scaled(400) * c.splits;
        std::map<CardSet, int> seen;
        for (int i = 0; i < draws; ++i) {
            CardSet west = 0, east = 0;
            c.problem.dealHidden(west, east, rng);
            ASSERT_EQ(kestrin::cardCount(west), 3) << c.name;
            ASSERT_EQ(kestrin::cardCount(east), 3) << c.name;
            ++seen[west];
        }
        ASSERT_EQ(static_cast<int>(seen.size()), c.splits) << c.name;
        const double expected = static_cast<double>(draws) / c.splits;
        double chi = 0;
        // Pearson's statistic: a split seen 420 times against 400 expected adds 20²/400 = 1.0.
        for (const auto& kv : seen) chi += (kv.second - expected) * (kv.second - expected) / expected;
        EXPECT_LT(chi, critical) << c.name;
    }
}

// West needs no card, so every unknown card goes to East, and dealSeat returns each seat's
// resulting hand.
TEST(ProblemDealing, HandThatNeedsNothingReceivesNothing) {
    SingleDummyProblem p(hand("AK..."), hand(".AK.."), hand("..32."));
    p.hands[3] = hand("...42");
    ASSERT_EQ(p.need(3), 0);
    std::mt19937_64 rng(3);
    CardSet west = 0, east = 0;
    p.dealHidden(west, east, rng);
    EXPECT_EQ(west, hand("...42"));
    EXPECT_EQ(east, hand("..32."));
    EXPECT_EQ(p.dealSeat(3, rng), hand("...42"));
    EXPECT_EQ(p.dealSeat(1, rng), hand("..32."));
    EXPECT_EQ(p.dealSeat(0, rng), hand(".AK.."));
}

// West discards a club on the heart lead, so no deal may give West a heart. After two plays each,
// West holds 11 cards and East 12.
TEST(ProblemDealing, ShowOutIsRespectedByEveryDeal) {
    SingleDummyProblem p = fixtures::defaultProblem();
    fixtures::play(p, {"D2", "D8", "D3", "DK", "H3", "C4"});  // West shows out of hearts
    std::mt19937_64 rng(5);
    for (int i = 0; i < 200; ++i) {
        kestrin::Hands deal{};
        p.dealHands(deal, rng);
        ASSERT_EQ(kestrin::suitOf(deal[3], kestrin::Hearts), 0) << i;
        ASSERT_EQ(deal[0], p.hands[0]);
        ASSERT_EQ(deal[2], p.hands[2]);
        // Played cards are not in the deal.
        ASSERT_EQ(deal.allCards() & hand(".3.32.4"), 0u);
        ASSERT_EQ(kestrin::cardCount(deal[3]), 11);
        ASSERT_EQ(kestrin::cardCount(deal[1]), 12);
        ASSERT_EQ(deal.allCards(), p.cardsInPlay());
    }
}

// West's known S2 is removed from the unknown set. Each swap moves exactly one card each way, and
// the result is fed back in, so repeated swaps never move S2.
TEST(ProblemDealing, SwapExchangesOneUnknownCardEachWay) {
    SingleDummyProblem p = fixtures::defaultProblem();
    p.hands[3] = cardSet("S2");
    p.unknownCards[0] &= ~cardSet("S2");
    std::mt19937_64 rng(8);
    kestrin::Hands deal{};
    p.dealHands(deal, rng);
    for (int i = 0; i < 100; ++i) {
        CardSet west = deal[3], east = deal[1];
        p.swapRandomCards(west, east, rng);
        ASSERT_EQ(kestrin::cardCount(west), 13);
        ASSERT_EQ(kestrin::cardCount(east), 13);
        ASSERT_EQ(kestrin::cardCount(west & ~deal[3]), 1);
        ASSERT_EQ(west | east, deal[3] | deal[1]);
        ASSERT_TRUE(west & cardSet("S2"));  // known cards never move
        deal[3] = west;
        deal[1] = east;
    }
}

// With East's hand complete there is no card to exchange, and two empty hands stay empty.
TEST(ProblemDealing, SwapWithNothingToExchangeLeavesHands) {
    // East's hand is complete: every unknown card is West's.
    SingleDummyProblem p(hand("AK..."), hand(".AK.."), hand("..32.3"));
    p.hands[1] = hand("...A2");
    p.hands[3] = hand("...K");
    p.unknownCards[0] = hand("..3.");
    CardSet west = hand("..3.") | p.hands[3], east = p.hands[1];
    std::mt19937_64 rng(9);
    p.swapRandomCards(west, east, rng);
    EXPECT_EQ(west, hand("..3.K"));
    EXPECT_EQ(east, hand("...A2"));
    CardSet none = 0, other = 0;
    p.swapRandomCards(none, other, rng);
    EXPECT_EQ(none | other, 0u);
}

// Two engines with the same seed must produce the same defenders' hands on every deal.
TEST(ProblemDealing, EquallySeededEnginesDealAlike) {
    SingleDummyProblem p = fixtures::defaultProblem();
    std::mt19937_64 a(77), b(77);
    for (int i = 0; i < 20; ++i) {
        kestrin::Hands x{}, y{};
        p.dealHands(x, a);
        p.dealHands(y, b);
        ASSERT_EQ(x[3], y[3]);
        ASSERT_EQ(x[1], y[1]);
    }
}

// The range covers history indices 0 to 6, so all six cards go back. The range 4 to 6 returns only
// the fifth and sixth cards, H3 and C4.
TEST(ProblemDealing, ReturnPlayedCardsAddsThemToTheirPlayers) {
    SingleDummyProblem p = fixtures::defaultProblem();
    fixtures::play(p, {"D2", "D8", "D3", "DK", "H3", "C4"});
    kestrin::Hands out{};
    p.returnPlayedCards(out, 0, 6);
    EXPECT_EQ(out[3], hand("..2.4"));
    EXPECT_EQ(out[0], hand("..8."));
    EXPECT_EQ(out[1], hand("..3."));
    EXPECT_EQ(out[2], hand(".3.K."));
    kestrin::Hands part{};
    p.returnPlayedCards(part, 4, 6);
    EXPECT_EQ(part[2], hand(".3.."));
    EXPECT_EQ(part[3], hand("...4"));
    EXPECT_EQ(part[0] | part[1], 0u);
}

// Each k deals k cards to each of seats 0 and 2 and leaves 2k unknown cards, k needed by each
// defender; the leader is always a seat from 0 to 3, and with k = 13 it is seat 3.
TEST(ProblemDealing, RandomizeBuildsConsistentProblems) {
    std::mt19937_64 rng(11);
    for (int k : {13, 5, 1}) {
        SingleDummyProblem p = fixtures::defaultProblem();
        p.randomize(rng, k);
        EXPECT_EQ(kestrin::cardCount(p.hands[0]), k);
        EXPECT_EQ(kestrin::cardCount(p.hands[2]), k);
        EXPECT_EQ(p.hands[0] & p.hands[2], 0u);
        EXPECT_EQ(kestrin::cardCount(p.currentUnknown()), 2 * k);
        EXPECT_EQ(p.currentUnknown() & (p.hands[0] | p.hands[2]), 0u);
        EXPECT_EQ(p.need(1), k);
        EXPECT_EQ(p.need(3), k);
        if (k == 13) {
            EXPECT_EQ(p.leaders[0], 3);
        }
        EXPECT_GE(p.leaders[0], 0);
        EXPECT_LE(p.leaders[0], 3);
    }
}

}  // namespace
