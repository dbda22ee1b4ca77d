/*
 * Checks the Monte Carlo single-dummy solver against exact enumeration and against dealers
 * scripted to misbehave. exactMeans walks every split of the unknown cards, scores the root moves
 * with the same evaluation function the solver uses, and keeps weighted moments per card index.
 * The statistical test then requires each sampled mean to lie within five standard errors of the
 * exact mean. The other tests fix how samples are counted, how names and thread counts follow the
 * constructor and evaluation, and what zero weights, tiny weights, a throwing dealer and repeated
 * calls do to the results. ScriptedDealer and ScriptedFactory supply the fixed weights and the
 * failure.
 */
#include "analysis/monte_carlo_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "kestrin/combinatorics.h"
#include "kestrin/dd_solver.h"
#include "problem_fixtures.h"
#include "test_scale.h"

using fixtures::card;
using fixtures::cardSet;
using fixtures::hand;
using kestrin::CardSet;
using kestrin::DDSolver;

namespace {

using PlainFactory = CardsDealer::SimpleFactory<SimpleW1Dealer>;
using HistoryFactory = CardsDealer::WeightFactory<WFromHistoryDealer>;

// Per-card sums over every layout of the hidden hands, each layout counted
// once (every layout is equally likely under the uniform dealer).
struct ExactMeans {
    // Weighted moments per card index: sums of weight, weight times value, weight squared, weight
    // squared times value, and weight squared times value squared, added only over layouts in
    // which the card is a root move.
    double w[52] = {}, wv[52] = {}, w2[52] = {}, w2v[52] = {}, w2v2[52] = {};
    // Counts every enumerated layout, whether or not a given card was playable in it, so
    // standardError averages over the whole layout space.
    int layouts = 0;
    double totalWeight = 0;
    double totalWeight2 = 0;

    // Weighted mean of the card's value; callers must check w[i] first, because a card that is
    // never a root move has w[i] == 0.
    double mean(int i) const { return wv[i] / w[i]; }
    // Standard error of the sampled ratio estimate after n uniform samples.
    double standardError(int i, int n) const {
        // Expands the sum of w²(v−mu)² as w2v2 − 2·mu·w2v + mu²·w2, the variance term of a ratio
        // estimator. Example: unit weights, values 0 and 1 in equal numbers, and the card present
        // in every layout give mu 0.5 and spread 0.25; with n 1500 the error is sqrt(0.25/1500) ≈
        // 0.0129.
        const double mu = mean(i);
        const double spread = (w2v2[i] - 2 * mu * w2v[i] + mu * mu * w2[i]) / layouts;
        const double meanWeight = totalWeight / layouts;
        // The max with 0 keeps rounding from turning a near-zero spread negative under the square
        // root.
        return std::sqrt(std::max(spread, 0.0) / n) / meanWeight;
    }
};

// Enumerates every way to give West the k cards it still needs from the unknown set. Each index
// below C(n,k) is unranked into West's subset, East takes the rest, and seats 0 and 2 keep their
// known hands. The weighted case loads the position at history index 0 before asking
// historyWeight; the plain case loads the current position with weight 1.
ExactMeans exactMeans(const SingleDummyProblem& p, MonteCarloSolver::EvaluationFunction evaluate,
                      std::int8_t quick, bool weighted) {
    ExactMeans out;
    const CardSet unknown = p.currentUnknown();
    const int n = kestrin::cardCount(unknown);
    const int k = p.need(3);
    auto solver = std::make_unique<DDSolver>();
    kestrin::Trick trick{};
    trick.fromHistory(p.played, p.trump);
    const int hand = p.seatOnPlay();
    // binomialTable[n][k] is the number of layouts, so each one is visited exactly once.
    for (std::uint64_t index = 0; index < kestrin::binomialTable[n][k]; ++index) {
        CardSet west = 0;
        kestrin::unrankSubset(&west, unknown, index, static_cast<std::int8_t>(k), static_cast<std::int8_t>(n));
        kestrin::Hands& deal = solver->hands.hands;
        deal[0] = p.hands[0];
        deal[2] = p.hands[2];
        deal[3] = p.hands[3] | west;
        deal[1] = p.hands[1] | (unknown & ~west);
        double weight = 1;
        if (weighted) {
            p.loadPositionAt(*solver, 0);
            weight = static_cast<double>(p.historyWeight(*solver, quick));
        } else {
            p.loadPosition(*solver);
        }
        RootMoveList moves;
        buildRootMoves(*solver, trick, hand, moves);
        evaluate(p, *solver, trick, hand, moves);
        // A move covers a group of equivalent ranks as a bitmask; g &= g − 1 clears the lowest set
        // bit each pass, so every card in the group gets the move's value. Example: g = 0b1010
        // gives two passes, rank bit 1 and then rank bit 3.
        for (const kestrin::Move* m = moves.moves; m != moves.end; ++m)
            for (unsigned g = m->group; g; g &= g - 1) {
                const int i = resultIndex(m->suit, kestrin::lowestRank(static_cast<std::uint16_t>(g)));
                const double v = m->value;
                out.w[i] += weight;
                out.wv[i] += weight * v;
                out.w2[i] += weight * weight;
                out.w2v[i] += weight * weight * v;
                out.w2v2[i] += weight * weight * v * v;
            }
        ++out.layouts;
        out.totalWeight += weight;
        out.totalWeight2 += weight * weight;
    }
    return out;
}

// A small random problem with declarer's side on play after `cards` cards.
SingleDummyProblem smallProblem(std::uint64_t seed, int perHand, int cards, int trump) {
    // Seeding from `seed` makes every case reproducible.
    std::mt19937_64 rng(seed);
    SingleDummyProblem p = fixtures::defaultProblem();
    p.randomize(rng, perHand);
    p.trump = trump;
    // The loop after this line plays single cards until an even seat is on play, so the problem
    // always ends with declarer's side to move.
    fixtures::playRandomly(p, rng, cards);
    while (p.seatOnPlay() & 1) fixtures::playRandomly(p, rng, 1);
    return p;
}

TEST(MonteCarloSolver, EstimateLiesWithinFiveStandardErrorsOfTheExactMean) {
    // quick goes both to the history dealer and, through historyQuickCards, to the exact weights,
    // so both sides weigh the layouts in the same way.
    struct Case {
        const char* name;
        std::uint64_t seed;
        int perHand;
        int cards;
        int trump;
        bool winLose;
        bool weighted;
        std::int8_t quick;
    } cases[] = {
        {"tricks, opening", 1, 6, 0, 4, false, false, 0},
        {"tricks, in a trick", 2, 6, 2, 2, false, false, 0},
        {"win-lose, opening", 3, 6, 1, 0, true, false, 0},
        // Layouts whose history weights move the means far from the plain ones.
        {"tricks, history very accurate", 5, 6, 3, 0, false, true, 0},
        {"tricks, history very accurate 2", 24, 6, 3, 4, false, true, 0},
        {"tricks, history fast", 13, 6, 9, 3, false, true, 52},
        {"tricks, history accurate", 13, 6, 9, 3, false, true, -1},
        {"win-lose, history very accurate", 16, 6, 3, 1, true, true, 0},
    };
    // scaled lets the test scale change the sample count; the error bound uses the same count.
    const int samples = testing_support::scaled(1500);
    for (const Case& c : cases) {
        SingleDummyProblem p = smallProblem(c.seed, c.perHand, c.cards, c.trump);
        p.level = 1;
        std::shared_ptr<CardsDealer::Factory> factory;
        if (c.weighted)
            factory = std::make_shared<HistoryFactory>(c.quick);
        else
            factory = std::make_shared<PlainFactory>();
        MonteCarloSolver solver(&p, factory, 1);
        if (c.winLose) solver.evaluate = MonteCarloSolver::winLoseValue;
        // A counter built with samples − 1 yields exactly `samples` samples, as the next assertion
        // checks.
        IterationCounter counter(samples - 1);
        solver.calculateInThread(solver.results, solver.samples, counter, 2024);
        ASSERT_EQ(solver.samples, static_cast<unsigned>(samples)) << c.name;
        const ExactMeans exact =
            exactMeans(p, solver.evaluate, historyQuickCards(p, c.quick), c.weighted);
        int cardsSeen = 0;
        for (int i = 0; i < 52; ++i) {
            // A card that is never a root move in any layout must never be credited by the sampler
            // either.
            if (exact.w[i] == 0) {
                EXPECT_EQ(solver.results[i].weight, 0) << c.name << " entry " << i;
                continue;
            }
            ++cardsSeen;
            const ResultEntry& e = solver.results[i];
            ASSERT_GT(e.weight, 0) << c.name << " entry " << i;
            const double estimate = e.sum / e.weight;
            const double se = exact.standardError(i, samples);
            // The 1e-9 slack lets a card whose value is the same in every layout, where se is 0,
            // pass up to rounding.
            EXPECT_LE(std::fabs(estimate - exact.mean(i)), 5 * se + 1e-9)
                << c.name << " entry " << i << " exact " << exact.mean(i) << " se " << se;
        }
        EXPECT_GT(cardsSeen, 0) << c.name;
    }
}

// Defenders' hands all known: every sample is the same deal.
TEST(MonteCarloSolver, WithNoUnknownCardTheEstimateIsTheExactValue) {
    // With both defenders' hands copied from one dealt layout and no unknown cards, every sample
    // is the same deal.
    SingleDummyProblem p = fixtures::defaultProblem();
    std::mt19937_64 rng(3);
    kestrin::Hands layout{};
    p.dealHands(layout, rng);
    p.hands[1] = layout[1];
    p.hands[3] = layout[3];
    p.setUnknownCards(0);
    p.trump = kestrin::Spades;
    // West leads one heart taken from its own layout, which leaves seat 0 on play, as asserted
    // below.
    fixtures::play(p, {kestrin::cardText(kestrin::unpackCard(kestrin::packCard(
                                            kestrin::Hearts, kestrin::highestRank(kestrin::suitOf(layout[3], 2)))))
                           .c_str()});
    ASSERT_EQ(p.seatOnPlay(), 0);
    MonteCarloSolver solver(&p, std::make_shared<PlainFactory>(), 1);
    // Four requested samples produce five; the count is one more than the argument.
    solver.calculateSamples(4);
    EXPECT_EQ(solver.samples, 5u);

    auto exact = std::make_unique<DDSolver>();
    exact->hands.hands = layout;
    // The layout still holds West's lead, so it is removed before loading the exact position.
    exact->hands.hands[3] &= ~kestrin::cardSetOf(p.played[0]);
    p.loadPosition(*exact);
    kestrin::Trick trick{};
    trick.fromHistory(p.played, p.trump);
    RootMoveList moves;
    buildRootMoves(*exact, trick, 0, moves);
    // Every sample is that one deal, so each card's weight is 5 and its mean must equal the
    // double-dummy value exactly.
    exact->tricksForMoves(0, &trick, moves.moves, moves.end);
    ASSERT_FALSE(moves.empty());
    for (const kestrin::Move* m = moves.moves; m != moves.end; ++m) {
        const ResultEntry& e = solver.results[resultIndex(m->suit, m->card)];
        EXPECT_EQ(e.weight, 5.0);
        EXPECT_EQ(e.sum / e.weight, m->value);
    }
}

// The constructor's count gives one thread fewer, and fullName follows whichever evaluation
// function is set.
TEST(MonteCarloSolver, NamesFollowTheEvaluation) {
    SingleDummyProblem p = fixtures::defaultProblem();
    MonteCarloSolver solver(&p, std::make_shared<PlainFactory>(), 4);
    EXPECT_EQ(solver.name(), "Monte Carlo");
    EXPECT_EQ(solver.fullName(), "Monte Carlo tricks-based");
    EXPECT_EQ(solver.threads, 3u);
    solver.evaluate = MonteCarloSolver::winLoseValue;
    EXPECT_EQ(solver.fullName(), "Monte Carlo win-lose");
    // No processor count available: no additional thread, not a wrapped count.
    EXPECT_EQ(MonteCarloSolver(&p, nullptr, 0).threads, 0u);
}

// With a defender on play nothing is sampled, and the sample text reports zero.
TEST(MonteCarloSolver, DefenderOnPlayTakesNoSample) {
    SingleDummyProblem p = fixtures::defaultProblem();
    MonteCarloSolver solver(&p, std::make_shared<PlainFactory>(), 1);
    solver.calculateFor(0);
    EXPECT_EQ(solver.samples, 0u);
    EXPECT_EQ(solver.samplesText(), "Sample size: 0");
}

// With the contract already made, the win-lose value is 1 in every sample for each card in the
// hand on play; cards not held show "?".
TEST(MonteCarloSolver, ContractAlreadyMadeGivesEveryCardOne) {
    SingleDummyProblem p = smallProblem(8, 4, 0, 4);
    p.setFirstLeader(2);  // declarer leads: every card playable
    p.tricksTaken = 7;  // one no trump is in
    MonteCarloSolver solver(&p, std::make_shared<PlainFactory>(), 1);
    solver.evaluate = MonteCarloSolver::winLoseValue;
    solver.calculateSamples(3);
    const CardSet cards = p.hands[p.seatOnPlay()];
    for (int i = 0; i < 52; ++i) {
        // Index i maps to suit i & 3 and rank bit i >> 2; for example, i = 5 is suit 1 with rank
        // bit 1.
        const std::uint32_t c = kestrin::packCard(i & 3, kestrin::rankBitOf(i >> 2));
        if (cards & kestrin::cardSetOf(kestrin::unpackCard(c)))
            EXPECT_EQ(solver.cardValueText(c), "1.00") << i;
        else
            EXPECT_EQ(solver.cardValueText(c), "?") << i;
    }
    EXPECT_EQ(solver.bestCards(), cards);
}

// The three touching spades form one group, so they share a value and all three count as best.
TEST(MonteCarloSolver, SingleGroupCardsShareOneValueAndAreAllBest) {
    // Dummy holds only the AKQ of spades, one group.
    SingleDummyProblem p(hand("...432"), hand("AKQ..."), 0);
    p.unknownCards[0] = hand("JT9.AK.2.");
    p.setFirstLeader(0);
    MonteCarloSolver solver(&p, std::make_shared<PlainFactory>(), 1);
    solver.calculateSamples(10);
    EXPECT_EQ(solver.bestCards(), hand("AKQ..."));
    EXPECT_EQ(solver.cardValueText(card("SA")), solver.cardValueText(card("SQ")));
    EXPECT_EQ(solver.cardValueText(card("SA")), "3.00");
}

// Wraps a plain dealer: a fixed weight, and an exception at a given deal.
class ScriptedDealer : public SimpleW1Dealer {
public:
    // deals is incremented before the comparison, so throwAt = 3 throws on the third call after
    // two good deals, and −1 never throws.
    ScriptedDealer(const SingleDummyProblem& p, std::mt19937_64& rng, long double weight, int throwAt)
        : SimpleW1Dealer(p, rng), weight(weight), throwAt(throwAt) {}
    // The deal comes from the plain dealer; only the returned weight is replaced.
    long double deal(DDSolver& solver) override {
        if (++deals == throwAt) throw std::runtime_error("dealer failed");
        SimpleW1Dealer::deal(solver);
        return weight;
    }
    long double weight;
    int throwAt;
    int deals = 0;
};

// Each create call allocates a new ScriptedDealer with its own deal count and returns it as a raw
// pointer.
class ScriptedFactory : public CardsDealer::Factory {
public:
    ScriptedFactory(long double weight, int throwAt) : weight(weight), throwAt(throwAt) {}
    CardsDealer* create(const SingleDummyProblem& p, std::mt19937_64& rng) override {
        return new ScriptedDealer(p, rng, weight, throwAt);
    }
    long double weight;
    int throwAt;
};

// Twenty requested samples give 21 with plain weights and 21 more with weight 0, 42 in all, and
// the zero-weight pass leaves every sum and weight unchanged.
TEST(MonteCarloSolver, ZeroWeightDealsCountButMoveNoMean) {
    SingleDummyProblem p = smallProblem(9, 5, 0, 4);
    MonteCarloSolver solver(&p, std::make_shared<PlainFactory>(), 1);
    solver.calculateSamples(20);
    const Results before = solver.results;
    solver.factory = std::make_shared<ScriptedFactory>(0.0L, -1);
    solver.calculateSamples(20);
    EXPECT_EQ(solver.samples, 42u);
    for (int i = 0; i < 52; ++i) {
        EXPECT_EQ(solver.results[i].sum, before[i].sum) << i;
        EXPECT_EQ(solver.results[i].weight, before[i].weight) << i;
    }
}

// The weight is far below what a double can hold; the best entry must still end with a positive
// weight.
TEST(MonteCarloSolver, TinyWeightsStayPositive) {
    SingleDummyProblem p = smallProblem(10, 5, 0, 4);
    MonteCarloSolver solver(&p, std::make_shared<ScriptedFactory>(1e-4000L, -1), 1);
    solver.calculateSamples(2);
    ASSERT_NE(solver.best, nullptr);
    EXPECT_GT(solver.best->weight, 0);
}

// The third deal throws, so two samples are kept, each credited with weight 1, giving a largest
// weight of 2; best stays null because the exception ends the run before it is chosen.
TEST(MonteCarloSolver, DealerExceptionKeepsEarlierCreditsAndSkipsUpdateBest) {
    SingleDummyProblem p = smallProblem(11, 5, 0, 4);
    MonteCarloSolver solver(&p, std::make_shared<ScriptedFactory>(1.0L, 3), 1);
    EXPECT_THROW(solver.calculateSamples(10), std::runtime_error);
    EXPECT_EQ(solver.samples, 2u);
    EXPECT_EQ(solver.best, nullptr);
    long double credited = 0;
    for (const ResultEntry& e : solver.results.entries) credited = std::max<long double>(credited, e.weight);
    EXPECT_EQ(credited, 2.0);
}

// Calls add up: 9 gives 10 samples and 4 gives 5, so 15 in all, and with unit weights the best
// card's weight is 15.
TEST(MonteCarloSolver, SecondCalculationAddsToTheFirst) {
    SingleDummyProblem p = smallProblem(12, 5, 0, 4);
    MonteCarloSolver solver(&p, std::make_shared<PlainFactory>(), 1);
    solver.calculateSamples(9);
    solver.calculateSamples(4);
    EXPECT_EQ(solver.samples, 15u);
    EXPECT_EQ(solver.samplesText(), "Sample size: 15");
    EXPECT_EQ(solver.best->weight, 15.0);
}

// Declarer played his only spade in trick one and is void when spades are
// led again; with the history dealer his prepared hand still holds it.
TEST(MonteCarloSolver, RootMovesUseTheCardsStillHeldInTheSuitLed) {
    // After seven cards seat 2 is on play; only C2 and D3 may get weight with either quick
    // setting, even though the history dealer's prepared hand still holds S3.
    SingleDummyProblem p(hand("3..3.2"), hand(".AKQ.."), hand("A42.2.2.4"));
    fixtures::play(p, {"SA", "HQ", "S2", "S3", "S4", "HK", "H2"});
    ASSERT_EQ(p.seatOnPlay(), 2);
    for (std::int8_t quick : {0, 52}) {
        MonteCarloSolver solver(&p, std::make_shared<HistoryFactory>(quick), 1);
        solver.calculateSamples(5);
        EXPECT_EQ(solver.results[resultIndex(card("S3"))].weight, 0) << int(quick);
        EXPECT_GT(solver.results[resultIndex(card("C2"))].weight, 0) << int(quick);
        EXPECT_GT(solver.results[resultIndex(card("D3"))].weight, 0) << int(quick);
        for (int i = 0; i < 52; ++i) {
            if (i == resultIndex(card("C2")) || i == resultIndex(card("D3"))) continue;
            EXPECT_EQ(solver.results[i].weight, 0) << int(quick) << " entry " << i;
        }
    }
}

}  // namespace
