// The two-deal search against a brute-force game tree of its definition.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>

#include "kestrin/two_deal_solver.h"
#include "test_scale.h"
#include "two_deal_endings.h"

using namespace two_deal_test;
using kestrin::DDSolver;
using kestrin::Move;

namespace {

// A snapshot of a solver's position fields, compared before and after each search to check that
// the two-deal search leaves both loaded solvers where it found them.
struct PositionFields {
    CardSet remaining;
    std::uint64_t key;
    int cardsLeft;
    bool operator==(const PositionFields& o) const {
        return remaining == o.remaining && key == o.key && cardsLeft == o.cardsLeft;
    }
};
PositionFields fieldsOf(const DDSolver& s) { return {s.remaining, s.suitLengthKey, s.cardsLeft}; }

// Text for SCOPED_TRACE: each seat's hand of each deal in hex, with the stream set back to decimal
// after each.
std::string describe(const Ending& e) {
    std::ostringstream out;
    out << "trump " << e.trump << " leader " << e.leader << " cards in trick " << e.trickCards.size();
    for (int d = 0; d < 2; ++d) {
        out << " | deal " << d << ":";
        for (int p = 0; p < 4; ++p) out << ' ' << std::hex << e.dealt[d][p] << std::dec;
    }
    return out.str();
}

// Tricks of the side of the player on move after each of its cards, by the tree.
std::vector<int> expectedMoveValues(JointTree& tree, const Ending& e, const Move* moves, int n) {
    const Play& a = e.play[0];
    // Counts the trick in progress: with 2 cards per hand and one card led, 7 cards remain and (7
    // + 3) / 4 = 2.
    const int tricksLeft = (a.cardsLeft() + 3) / 4;
    std::vector<int> values;
    for (int i = 0; i < n; ++i) {
        const int ns = tree.child(a, e.play[1], kestrin::suitSet(moves[i].suit, moves[i].card));
        // tree.child counts North-South tricks, including the trick that this card may complete;
        // East-West get the rest of tricksLeft.
        values.push_back((a.toMove & 1) == 0 ? ns : tricksLeft - ns);
    }
    return values;
}

}  // namespace

TEST(TwoDealSearch, MatchesTheGameTreeOnRandomEndings) {
    std::mt19937_64 rng(20261215);
    const int cases = testing_support::scaled(400);
    for (int i = 0; i < cases; ++i) {
        // Two to four cards per hand keeps the memoised brute-force trees small; trump is drawn
        // from 0..4.
        const int tricks = 2 + static_cast<int>(rng() % 3);
        const int trump = static_cast<int>(rng() % 5);
        // Half the endings start at a lead and the rest have 0 to 3 cards already in the trick.
        const int inTrick = rng() % 2 ? static_cast<int>(rng() % 4) : 0;
        const Ending e = randomEnding(rng, tricks, trump, inTrick);
        SCOPED_TRACE(describe(e));
        Pair pair(e);
        const PositionFields before1 = fieldsOf(*pair.one), before2 = fieldsOf(*pair.two);
        JointTree tree(trump);
        const int mover = e.toMove();
        const int tricksLeft = (e.play[0].cardsLeft() + 3) / 4;
        const int jointNS = tree.value(e.play[0], e.play[1]);
        const kestrin::Trick trick = e.trick();

        TwoDealSolver solver(pair.one.get(), pair.two.get());
        // maxTricks counts the mover's side, so the tree's North-South value is turned round when
        // East or West is on move.
        const int expected = (mover & 1) == 0 ? jointNS : tricksLeft - jointNS;
        EXPECT_EQ(solver.maxTricks(mover, &trick), expected);
        EXPECT_TRUE(fieldsOf(*pair.one) == before1);
        EXPECT_TRUE(fieldsOf(*pair.two) == before2);

        // Every target answered by a fresh search keeps the null-window promise.
        for (int target = 0; target <= tricksLeft + 1; ++target) {
            // A new solver for each target, so no bound learned from an earlier target can answer
            // this one.
            TwoDealSolver fresh(pair.one.get(), pair.two.get());
            const int v = fresh.search(static_cast<std::int8_t>(target), mover, &trick);
            // A search that reaches the target returns a lower bound of the exact value, and one
            // that fails returns an upper bound.
            EXPECT_EQ(v >= target, expected >= target) << "target " << target << " value " << v;
            if (v >= target) EXPECT_LE(v, expected) << "target " << target;
            else EXPECT_GE(v, expected) << "target " << target;
        }

        // Move values: North-South moves are common; for East-West use the cards
        // legal in both deals.
        Move moves[13];
        int n = singleCardMoves(e.play[0], moves);
        // East-West may only play a card legal in both deals; std::remove_if keeps the survivors
        // in order, so values[m] still matches moves[m].
        if (mover & 1) {
            const CardSet both = e.play[0].legal() & e.play[1].legal();
            n = static_cast<int>(std::remove_if(moves, moves + n, [&](const Move& m) {
                                     return (both & kestrin::suitSet(m.suit, m.card)) == 0;
                                 }) - moves);
        }
        const std::vector<int> values = expectedMoveValues(tree, e, moves, n);
        TwoDealSolver forMoves(pair.one.get(), pair.two.get());
        Move* best = forMoves.tricksForMoves(mover, &trick, moves, moves + n);
        for (int m = 0; m < n; ++m) EXPECT_EQ(moves[m].value, values[m]) << "move " << m;
        if (n > 0) {
            const int top = *std::max_element(values.begin(), values.end());
            // On equal values the first such move is the one expected.
            EXPECT_EQ(best - moves, std::find(values.begin(), values.end(), top) - values.begin());
        }

        const int target = static_cast<int>(rng() % (tricksLeft + 2));
        TwoDealSolver winLose(pair.one.get(), pair.two.get());
        // The same moves array is reused, so each value tricksForMoves wrote is replaced by 1 or 0
        // for reaching the target.
        winLose.winLoseForMoves(static_cast<std::int8_t>(target), mover, &trick, moves, moves + n);
        for (int m = 0; m < n; ++m)
            EXPECT_EQ(moves[m].value, values[m] >= target ? 1 : 0) << "move " << m << " target " << target;
        EXPECT_TRUE(fieldsOf(*pair.one) == before1);
        EXPECT_TRUE(fieldsOf(*pair.two) == before2);
        // Stops after the first failing ending so that one fault does not repeat over hundreds of
        // traces.
        if (HasFailure()) break;
    }
}

TEST(TwoDealSearch, NorthSouthNeverGetMoreThanEitherDealAlone) {
    std::mt19937_64 rng(77);
    const int cases = testing_support::scaled(150);
    for (int i = 0; i < cases; ++i) {
        const int trump = static_cast<int>(rng() % 5);
        const Ending e = randomEnding(rng, 5, trump, static_cast<int>(rng() % 4));
        SCOPED_TRACE(describe(e));
        Pair pair(e);
        const int mover = e.toMove();
        const kestrin::Trick trick = e.trick();
        const int single1 = pair.one->maxTricks(mover, &trick, -1);
        const int single2 = pair.two->maxTricks(mover, &trick, -1);
        TwoDealSolver solver(pair.one.get(), pair.two.get());
        const int joint = solver.maxTricks(mover, &trick);
        // Values are the mover's tricks, and an East-West node is at most either single-deal value
        // for North-South, so East-West get at least the better single deal and North-South at
        // most the worse.
        if (mover & 1)
            EXPECT_GE(joint, std::max(single1, single2));
        else
            EXPECT_LE(joint, std::min(single1, single2));
    }
}

TEST(TwoDealSearch, IdenticalDealsAgreeWithTheSingleDealEngine) {
    std::mt19937_64 rng(4242);
    const int cases = testing_support::scaled(60);
    for (int i = 0; i < cases; ++i) {
        const int trump = static_cast<int>(rng() % 5);
        const int tricks = 4 + static_cast<int>(rng() % 4);
        Ending e = randomEnding(rng, tricks, trump, static_cast<int>(rng() % 4));
        // Both fields are overwritten, because randomEnding gave the second deal a different
        // East-West split and a play state built on it.
        e.dealt[1] = e.dealt[0];
        e.play[1] = e.play[0];
        SCOPED_TRACE(describe(e));
        Pair pair(e);
        auto reference = std::make_unique<DDSolver>();
        load(*reference, e, 0);
        const int mover = e.toMove();
        const kestrin::Trick trick = e.trick();
        Move single[13], joint[13];
        const int n = singleCardMoves(e.play[0], single);
        // Both searches get the same moves in the same order, so their values compare slot by
        // slot.
        std::copy(single, single + n, joint);

        reference->tricksForMoves(mover, &trick, single, single + n);
        TwoDealSolver solver(pair.one.get(), pair.two.get());
        solver.tricksForMoves(mover, &trick, joint, joint + n);
        for (int m = 0; m < n; ++m) EXPECT_EQ(joint[m].value, single[m].value) << "move " << m;

        // The target is between 1 and the number of cards per hand.
        const std::int8_t target = static_cast<std::int8_t>(1 + rng() % tricks);
        reference->winLoseForMoves(target, mover, &trick, single, single + n);
        TwoDealSolver again(pair.one.get(), pair.two.get());
        again.winLoseForMoves(target, mover, &trick, joint, joint + n);
        for (int m = 0; m < n; ++m) EXPECT_EQ(joint[m].value, single[m].value) << "move " << m;
    }
}
