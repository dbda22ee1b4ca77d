// Our engine against the public solver on seeded random positions.
#include <gtest/gtest.h>

#include <memory>

#include "dds_oracle.h"
#include "test_scale.h"

using namespace kestrin;

namespace {

// Spells out a position for failure messages: each hand's unplayed cards by suit from spades down,
// high to low, with dots between suits and a space between hands, then the trick cards, strain,
// leader and trick size.
std::string describe(const oracle::Position& pos) {
    std::string text;
    for (int h = 0; h < 4; ++h) {
        for (int s = 3; s >= 0; --s) {
            for (int r = 12; r >= 0; --r)
                if (suitOf(pos.deal[h] & pos.remaining, s) >> r & 1) text += rankLetters[r];
            text += s ? "." : " ";
        }
    }
    for (const Card& c : pos.trick) text += std::string(1, suitChar(c.suit)) + rankChar(c.rank) + " ";
    return text + " strain " + std::to_string(pos.strain) + " leader " +
           std::to_string(pos.leader) + " trick cards " + std::to_string(pos.trick.size());
}

// Every playable group of the player on move, valued and compared.
void checkPosition(DDSolver& solver, const oracle::Position& pos, bool everyTarget) {
    const auto scores = oracle::cardScores(pos);
    ASSERT_FALSE(scores.empty());
    // load puts the position into the solver and returns the trick so far; before and keyBefore
    // prove that the questions leave the position unchanged.
    const Trick trick = oracle::load(solver, pos);
    const int p = pos.toPlay();
    const CardSet before = solver.remaining;
    const std::uint64_t keyBefore = solver.suitLengthKey;

    int best = 0;
    for (auto& kv : scores) best = std::max(best, kv.second);
    EXPECT_EQ(solver.maxTricks(p, &trick), best) << describe(pos);

    RootMoveList list;
    // Moves are grouped against the cards the others still hold. When the player can follow, only
    // the led suit counts, plus the trick's winning card if it is in that suit. Otherwise all four
    // suits are built, and the winning card joins the others so groups split around it.
    CardSet hand = solver.remaining & pos.deal[p];
    CardSet others = solver.remaining & ~pos.deal[p];
    if (!pos.trick.empty() && suitOf(hand, trick.suitLed)) {
        std::uint16_t cards = suitOf(hand, trick.suitLed);
        appendSuitMoves(trick.suitLed, &list.end, &cards,
                        suitOf(others, trick.suitLed) | (trick.winningSuit == trick.suitLed ? trick.best : 0));
    } else {
        if (!pos.trick.empty()) others |= suitSet(trick.winningSuit, trick.best);
        solver.buildSuitMoves<4>(list, hand, others);
    }
    // Each group's value must match the oracle's score for its card.
    solver.tricksForMoves(p, &trick, list.begin(), list.end);
    for (Move* m = list.begin(); m != list.end; ++m) {
        auto it = scores.find(packCard(m->suit, m->card));
        ASSERT_NE(it, scores.end()) << describe(pos);
        EXPECT_EQ(m->value, it->second) << describe(pos) << " card " << suitChar(m->suit) << rankChar(m->card);
    }
    if (everyTarget) {
        // canTake must be true exactly for targets up to best, checked from 0 through
        // tricksLeft()+1; winLoseForMoves then marks 1 for each move that reaches best.
        for (int t = 0; t <= solver.tricksLeft() + 1; ++t)
            EXPECT_EQ(solver.canTake(static_cast<std::int8_t>(t), p, &trick), t <= best)
                << describe(pos) << " target " << t;
        solver.winLoseForMoves(static_cast<std::int8_t>(best), p, &trick, list.begin(), list.end);
        for (Move* m = list.begin(); m != list.end; ++m)
            EXPECT_EQ(m->value, scores.at(packCard(m->suit, m->card)) >= best ? 1 : 0) << describe(pos);
    }
    EXPECT_EQ(solver.remaining, before);
    EXPECT_EQ(solver.suitLengthKey, keyBefore);
}

// For each of testing_support::scaled(4) seeded deals, the unplayed deal is checked for all five
// strains and four leaders.
TEST(EngineOracle, FullDealsEveryStrainAndLeader) {
    std::mt19937_64 rng(20261215);
    auto solver = std::make_unique<DDSolver>();
    const int deals = testing_support::scaled(4);
    for (int d = 0; d < deals; ++d) {
        Hands deal = randomDeal(rng);
        for (int strain = 0; strain < 5; ++strain)
            for (int leader = 0; leader < 4; ++leader)
                checkPosition(*solver, oracle::randomPosition(rng, deal, strain, leader, 0), false);
    }
}

TEST(EngineOracle, PartlyPlayedPositions) {
    std::mt19937_64 rng(77);
    auto solver = std::make_unique<DDSolver>();
    const int count = testing_support::scaled(120);
    for (int i = 0; i < count; ++i) {
        Hands deal = randomDeal(rng);
        int strain = static_cast<int>(rng() % 5);
        // Between 8 and 47 cards are played first, so positions fall both at trick starts and
        // inside tricks, and every target is checked.
        int played = 8 + static_cast<int>(rng() % 40);
        checkPosition(*solver, oracle::randomPosition(rng, deal, strain, static_cast<int>(rng() % 4), played), true);
    }
}

}  // namespace
