// Hand-made positions for the two-deal solver's rules.
#include <gtest/gtest.h>

#include <memory>

#include "kestrin/two_deal_solver.h"
#include "two_deal_endings.h"

using namespace two_deal_test;
using kestrin::DDSolver;
using kestrin::Move;
using kestrin::suitSet;

namespace {

// Builds one suit's set from rank characters; an empty string gives the empty set.
CardSet cards(int suit, const char* ranks) {
    CardSet set = 0;
    for (; *ranks; ++ranks) set |= suitSet(suit, kestrin::rankBitFromChar(*ranks));
    return set;
}

// Spades only, no trump. North A J 9, South K T 8; the queen is with West in
// the first deal and with East in the second.
Ending twoWayFinesse(int leader) {
    Ending e{};
    e.trump = kestrin::NoTrump;
    e.leader = leader;
    e.dealt[0][kestrin::North] = cards(3, "AJ9");
    e.dealt[0][kestrin::South] = cards(3, "KT8");
    e.dealt[0][kestrin::West] = cards(3, "Q32");
    e.dealt[0][kestrin::East] = cards(3, "765");
    // Only the queen changes sides, so North-South hands and the total of cards stay the same in
    // both deals.
    e.dealt[1] = e.dealt[0];
    e.dealt[1][kestrin::West] = cards(3, "732");
    e.dealt[1][kestrin::East] = cards(3, "Q65");
    e.play[0] = startOf(e.dealt[0], leader);
    e.play[1] = startOf(e.dealt[1], leader);
    return e;
}

}  // namespace

TEST(TwoDealSolver, TwoWayFinesseIsAGuessOnTwoDeals) {
    for (int leader : {kestrin::North, kestrin::South}) {
        SCOPED_TRACE(leader);
        const Ending e = twoWayFinesse(leader);
        Pair pair(e);
        const kestrin::Trick none{};
        EXPECT_EQ(pair.one->maxTricks(leader, &none), 3);
        EXPECT_EQ(pair.two->maxTricks(leader, &none), 3);
        TwoDealSolver solver(pair.one.get(), pair.two.get());
        // In either deal alone the queen can be finessed for all 3 tricks; on both deals one card
        // must play the same way in each, so one of them loses a trick.
        EXPECT_EQ(solver.maxTricks(leader, &none), 2);

        Move moves[13];
        const int n = singleCardMoves(e.play[0], moves);
        TwoDealSolver forMoves(pair.one.get(), pair.two.get());
        const Move* best = forMoves.tricksForMoves(leader, &none, moves, moves + n);
        EXPECT_EQ(best->value, 2);
        for (int m = 0; m < n; ++m) EXPECT_LE(moves[m].value, 2);

        // Win-lose agrees with the trick counts at every target.
        int tricks[13];
        // Saved first, because winLoseForMoves overwrites each move's value.
        for (int m = 0; m < n; ++m) tricks[m] = moves[m].value;
        // At target 3 every move must give 0, since no move takes more than 2.
        for (std::int8_t target = 1; target <= 3; ++target) {
            TwoDealSolver winLose(pair.one.get(), pair.two.get());
            winLose.winLoseForMoves(target, leader, &none, moves, moves + n);
            for (int m = 0; m < n; ++m)
                EXPECT_EQ(moves[m].value, tricks[m] >= target ? 1 : 0) << "target " << int(target);
        }
    }
}

TEST(TwoDealSolver, DefendersFollowingInOneDealOnlyTakeTheBetterDeal) {
    // South leads a heart; West holds hearts in the first deal only.
    Ending e{};
    e.trump = kestrin::Spades;
    e.leader = kestrin::South;
    e.dealt[0][kestrin::North] = cards(2, "AQ") | cards(3, "2");
    e.dealt[0][kestrin::South] = cards(2, "43") | cards(3, "3");
    e.dealt[0][kestrin::West] = cards(2, "K5") | cards(1, "2");
    e.dealt[0][kestrin::East] = cards(0, "234");
    e.dealt[1] = e.dealt[0];
    // In the second deal West holds only suit-0 cards and must discard, while in the first it must
    // play the K or 5 of suit 2, so no card is legal for West in both deals.
    e.dealt[1][kestrin::West] = cards(0, "234");
    e.dealt[1][kestrin::East] = cards(2, "K5") | cards(1, "2");
    e.play[0] = startOf(e.dealt[0], e.leader);
    e.play[1] = startOf(e.dealt[1], e.leader);
    const kestrin::Card lead = kestrin::makeCard(2, kestrin::rankBitFromChar('3'));
    e.trickCards.push_back(lead);
    // Both play states must take the lead too, since Pair loads each solver's remaining cards from
    // them.
    for (Play& p : e.play) p.apply(lead.suit, lead.rank, e.trump);
    Pair pair(e);
    const kestrin::Trick trick = e.trick();
    const int single1 = pair.one->maxTricks(kestrin::West, &trick);
    const int single2 = pair.two->maxTricks(kestrin::West, &trick);
    TwoDealSolver solver(pair.one.get(), pair.two.get());
    // With no common card the joint node is only the minimum of the two single-deal values, so
    // West, counting its own side, gets the better deal.
    EXPECT_EQ(solver.maxTricks(kestrin::West, &trick), std::max(single1, single2));
    // The deals must differ, or the equality above would hold for any rule.
    EXPECT_NE(single1, single2);
}

TEST(TwoDealSolver, WinLoseTargetsOutsideTheTricksLeft) {
    const Ending e = twoWayFinesse(kestrin::South);
    Pair pair(e);
    const kestrin::Trick none{};
    Move moves[13];
    const int n = singleCardMoves(e.play[0], moves);
    struct Case {
        std::int8_t target;
        int value;
    };
    // Target 0 is reached by every move and 4 exceeds the 3 tricks left, so all values are equal
    // and the first move is returned.
    for (const Case c : {Case{0, 1}, Case{4, 0}}) {
        TwoDealSolver solver(pair.one.get(), pair.two.get());
        const Move* chosen = solver.winLoseForMoves(c.target, kestrin::South, &none, moves, moves + n);
        EXPECT_EQ(chosen, moves) << "target " << int(c.target);
        for (int m = 0; m < n; ++m) EXPECT_EQ(moves[m].value, c.value) << "target " << int(c.target);
    }
}

TEST(TwoDealSolver, BoundTablesRememberLeadPositions) {
    const Ending e = twoWayFinesse(kestrin::South);
    Pair pair(e);
    TwoDealSolver solver(pair.one.get(), pair.two.get());
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(solver.boundTable(p).empty());
    // The joint value is 2, so a search for 3 fails.
    EXPECT_LT(solver.searchFromLead(3, kestrin::South), 3);
    const auto& table = solver.boundTable(kestrin::South);
    // The table is keyed by the remaining cards, which are the same in both deals because they
    // only re-split East-West cards.
    const auto entry = table.find(pair.one->remaining);
    ASSERT_NE(entry, table.end());
    EXPECT_EQ(entry->second.lower, 0);
    EXPECT_EQ(entry->second.upper, 2);
    // The entry answers again without changing.
    EXPECT_EQ(solver.searchFromLead(3, kestrin::South), 2);
    // At target 2 the stored upper bound of 2 cannot decide, so this needs a fresh search, which
    // must succeed.
    EXPECT_GE(solver.searchFromLead(2, kestrin::South), 2);
}
