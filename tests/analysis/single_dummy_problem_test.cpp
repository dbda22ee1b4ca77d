/*
 * Checks SingleDummyProblem, in which two hands are known and the two defenders share the unknown
 * cards. It covers the views derived from a problem, how play moves cards from the unknown set
 * into a defender's known hand, trick winners, leaders and tricks taken, which suits a seat may
 * play, and the setters that reset the play. Every undo is compared with fixtures::sameProblem
 * against a copy taken before the play, and a random test repeats this over many deals.
 */
#include "analysis/single_dummy_problem.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "problem_fixtures.h"
#include "test_scale.h"

using fixtures::card;
using fixtures::cardSet;
using fixtures::hand;
using kestrin::CardSet;

namespace {

// Every card outside the two known hands of defaultProblem: 3 + 7 + 7 + 9 = 26 cards.
const CardSet kDefaultUnknown = hand("432.JT98765.Q765432.KJT987654");

// Each defender starts with 13 cards and no known one, so each needs all 13 from the 26 unknown;
// seat 3 leads, and a defender's possible cards are the whole unknown set while a known hand's are
// just its own cards.
TEST(SingleDummyProblem, DefaultProblemViews) {
    SingleDummyProblem p = fixtures::defaultProblem();
    EXPECT_EQ(p.currentUnknown(), kDefaultUnknown);
    EXPECT_EQ(kestrin::cardCount(p.currentUnknown()), 26);
    EXPECT_EQ(p.seatOnPlay(), 3);
    EXPECT_EQ(p.cardsCount(1), 13);
    EXPECT_EQ(p.cardsCount(3), 13);
    EXPECT_EQ(p.need(1), 13);
    EXPECT_EQ(p.need(3), 13);
    EXPECT_EQ(p.possibleCards(3), kDefaultUnknown);
    EXPECT_EQ(p.possibleCards(0), hand("98765.AK2.A98.AQ"));
    // Seat 2 is a known hand, so no card can be received there.
    EXPECT_EQ(p.receivableCards(2), 0u);
    EXPECT_EQ(p.cardsInPlay(), kestrin::fullPack);
    EXPECT_EQ(p.level, 0);
    EXPECT_EQ(p.trump, 4);
    EXPECT_EQ(p.leaders, std::vector<int>{3});
    EXPECT_EQ(p.cardPlayedBy(3), 0u);
}

// A nonzero third argument is kept as the unknown set as given, even one of only six cards.
TEST(SingleDummyProblem, ExplicitUnknownSetIsKept) {
    CardSet unknown = hand("432.JT9..");
    SingleDummyProblem p(hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), unknown);
    EXPECT_EQ(p.currentUnknown(), unknown);
}

TEST(SingleDummyProblem, TrickWinnerLeadsAndCountsForDeclarerOnly) {
    SingleDummyProblem p = fixtures::defaultProblem();
    // Seats play in order 3, 0, 1, 2: West S2, North S9, East S3, so South has not played yet.
    fixtures::play(p, {"S2", "S9", "S3"});
    EXPECT_EQ(p.cardPlayedBy(3), card("S2"));
    EXPECT_EQ(p.cardPlayedBy(0), card("S9"));
    EXPECT_EQ(p.cardPlayedBy(2), 0u);
    // South's ace wins the first trick: South leads next and the count becomes 1.
    p.playCard(card("SA"));
    EXPECT_EQ(p.leaders, (std::vector<int>{3, 2}));
    EXPECT_EQ(p.tricksTaken, 1);
    EXPECT_EQ(p.seatOnPlay(), 2);
    // South leads a club, West wins with the king.
    fixtures::play(p, {"C2", "CK", "CA", "C4"});
    EXPECT_EQ(p.leaders, (std::vector<int>{3, 2, 0}));
    // North's ace wins: dummy is on lead.
    EXPECT_EQ(p.tricksTaken, 2);
    // North leads, East H5, South HQ, West HK: West, a defender, wins, so leaders gets seat 3 and
    // tricksTaken stays 2.
    fixtures::play(p, {"H2", "H5", "HQ", "HK"});  // West wins
    EXPECT_EQ(p.leaders.back(), 3);
    EXPECT_EQ(p.tricksTaken, 2);
    // Taking back the card that closed a trick drops that trick's winner from leaders.
    EXPECT_TRUE(p.undoCard());
    EXPECT_EQ(p.leaders.back(), 0);
    EXPECT_EQ(p.tricksTaken, 2);
    // With three cards of the third trick left, undoTrick removes just those, leaving the eight
    // cards of two whole tricks.
    EXPECT_TRUE(p.undoTrick());  // rest of the third trick
    EXPECT_EQ(p.played.size(), 8u);
    // Taking back C4 reopens trick two, so North's lead and the trick it counted are both removed.
    EXPECT_TRUE(p.undoCard());
    EXPECT_EQ(p.tricksTaken, 1);
    EXPECT_EQ(p.leaders, (std::vector<int>{3, 2}));
}

TEST(SingleDummyProblem, ShowOutMovesLedSuitToPartnerAndUndoRestores) {
    SingleDummyProblem p = fixtures::defaultProblem();
    // Trick one goes to South's DK; South then leads H3, and West is next to play.
    fixtures::play(p, {"D2", "D8", "D3", "DK", "H3"});
    SingleDummyProblem before = p;
    CardSet unknownHearts = p.currentUnknown() & kestrin::suitSet(kestrin::Hearts, kestrin::fullSuit);
    ASSERT_EQ(kestrin::cardCount(unknownHearts), 7);
    ASSERT_TRUE(p.canPlaySuit(kestrin::Clubs));
    // West discarding shows it has no heart, so all seven unknown hearts must be East's: they move
    // into hands[1], leave the current unknown set, and one more unknownCards entry is recorded,
    // which undoCard removes again.
    p.playCard(card("C4"));  // West shows out of hearts
    EXPECT_EQ(p.hands[1], unknownHearts);
    EXPECT_EQ(p.currentUnknown() & unknownHearts, 0u);
    EXPECT_EQ(p.unknownCards.size(), before.unknownCards.size() + 1);
    EXPECT_EQ(p.currentUnknown(), before.currentUnknown() & ~unknownHearts & ~cardSet("C4"));
    EXPECT_TRUE(p.holdsSuit(1, kestrin::Hearts));
    EXPECT_FALSE(p.holdsSuit(3, kestrin::Hearts));
    EXPECT_TRUE(p.undoCard());
    EXPECT_TRUE(fixtures::sameProblem(p, before));
}

// West knows C2 and gets one of C3 D2 D3; East gets the other two.
SingleDummyProblem smallEnding() {
    // The third argument is the unknown set D3 D2 C3; declarer and dummy hold two cards each.
    SingleDummyProblem p(hand("AK..."), hand(".AK.."), hand("..32.3"));
    // West's C2 is known, so West needs one of the three unknown cards and East the other two.
    p.hands[3] = hand("...2");
    return p;
}

TEST(SingleDummyProblem, CompleteHandAssignsTheRestToTheOtherDefender) {
    SingleDummyProblem p = smallEnding();
    EXPECT_EQ(p.need(3), 1);
    EXPECT_EQ(p.need(1), 2);
    // West leads C2 and North, with no club, plays HA; East is next.
    fixtures::play(p, {"C2", "HA"});
    SingleDummyProblem before = p;
    // East may discard: it can hold D3 D2 and leave C3 to West.
    EXPECT_TRUE(p.canPlaySuit(kestrin::Diamonds));
    // East showing out of clubs leaves C3 only to West, which completes West's one needed card, so
    // D3 must be East's and nothing stays unknown.
    p.playCard(card("D2"));
    EXPECT_EQ(p.hands[3], cardSet("C3"));
    EXPECT_EQ(p.hands[1], cardSet("D3"));
    EXPECT_EQ(p.currentUnknown(), 0u);
    EXPECT_TRUE(p.undoCard());
    EXPECT_TRUE(fixtures::sameProblem(p, before));
}

TEST(SingleDummyProblem, CanPlaySuitFollowsTheRules) {
    SingleDummyProblem p(hand("AK..."), hand(".AK.."), hand("..3.32"));
    p.hands[3] = hand("...4");
    // West leads C4 and North discards HA; East needs two of C3 C2 D3, so at least one is a club.
    fixtures::play(p, {"C4", "HA"});
    // East holds two of C3 C2 D3: it cannot be void in clubs.
    EXPECT_TRUE(p.canPlaySuit(kestrin::Clubs));
    // A seat that surely holds the suit led must follow, so East may not play a diamond.
    EXPECT_FALSE(p.canPlaySuit(kestrin::Diamonds));
    EXPECT_TRUE(p.holdsSuit(1, kestrin::Clubs));
    EXPECT_FALSE(p.holdsSuit(1, kestrin::Diamonds));
    // East follows with C3; South holds only spades and may play either suit.
    p.playCard(card("C3"));
    // South is void in clubs: any suit.
    EXPECT_TRUE(p.canPlaySuit(kestrin::Spades));
    EXPECT_TRUE(p.canPlaySuit(kestrin::Hearts));
    // Dummy holding the suit led must follow.
    SingleDummyProblem q = fixtures::defaultProblem();
    q.playCard(card("S2"));
    EXPECT_TRUE(q.canPlaySuit(kestrin::Spades));
    EXPECT_FALSE(q.canPlaySuit(kestrin::Hearts));
    // A copy answers as the original does, so canPlaySuit reads nothing the copy constructor
    // loses.
    EXPECT_TRUE(SingleDummyProblem(q).canPlaySuit(kestrin::Spades));
    // The leader may lead anything.
    EXPECT_TRUE(fixtures::defaultProblem().canPlaySuit(kestrin::Clubs));
}

// undoTrick removes only the cards of a trick in progress; with none in progress it removes the
// whole previous trick.
TEST(SingleDummyProblem, UndoTrickTakesBackCurrentOrPreviousTrick) {
    SingleDummyProblem start = fixtures::defaultProblem();
    SingleDummyProblem p = start;
    fixtures::play(p, {"S2", "S9", "S3", "SA"});
    SingleDummyProblem afterTrick = p;
    fixtures::play(p, {"C2", "CK"});
    EXPECT_TRUE(p.undoTrick());
    EXPECT_TRUE(fixtures::sameProblem(p, afterTrick));
    EXPECT_TRUE(p.undoTrick());
    EXPECT_TRUE(fixtures::sameProblem(p, start));
}

// Each undo reports false with nothing to take back and changes no field.
TEST(SingleDummyProblem, UndoWithNothingPlayedChangesNothing) {
    SingleDummyProblem p = fixtures::defaultProblem();
    const SingleDummyProblem before = p;
    EXPECT_FALSE(p.undoCard());
    EXPECT_FALSE(p.undoTrick());
    EXPECT_FALSE(p.undoAll());
    EXPECT_TRUE(fixtures::sameProblem(p, before));
}

TEST(SingleDummyProblem, SettersTakeBackThePlayFirst) {
    SingleDummyProblem p = fixtures::defaultProblem();
    // West's S2 becomes a known card and leaves the unknown set, so a later deduction must keep it
    // out.
    p.hands[3] = cardSet("S2");
    p.unknownCards[0] &= ~cardSet("S2");
    SingleDummyProblem q = p;
    fixtures::play(p, {"S2", "S9", "S3", "SA", "H3"});
    // Deducing on a played problem must give the same problem as taking every card back with
    // undoAll and deducing then.
    p.deduceUnknownCards();
    q.undoAll();
    q.deduceUnknownCards();
    EXPECT_TRUE(fixtures::sameProblem(p, q));
    // The deduced unknown set is the default one without West's known S2.
    EXPECT_EQ(p.currentUnknown(), kDefaultUnknown & ~cardSet("S2"));

    fixtures::play(p, {"S2", "S9"});
    // Changing the first leader first clears the play, leaving that seat as the only leader.
    p.setFirstLeader(1);
    EXPECT_TRUE(p.played.empty());
    EXPECT_EQ(p.leaders, std::vector<int>{1});
    p.playCard(card("S3"));
    // Setting the unknown cards also clears the play and leaves a single unknownCards entry.
    p.setUnknownCards(kDefaultUnknown);
    EXPECT_TRUE(p.played.empty());
    EXPECT_EQ(p.unknownCards, std::vector<CardSet>{kDefaultUnknown});
}

TEST(SingleDummyProblem, ClearPlayKeepsFirstEntriesOnly) {
    SingleDummyProblem p = fixtures::defaultProblem();
    fixtures::play(p, {"S2", "S9", "S3", "SA", "H3"});
    // clearPlay keeps only the first leaders and unknownCards entries, empties both defenders'
    // hands and resets the tricks taken.
    p.clearPlay();
    EXPECT_TRUE(p.played.empty());
    EXPECT_EQ(p.leaders, std::vector<int>{3});
    EXPECT_EQ(p.unknownCards, std::vector<CardSet>{kDefaultUnknown});
    EXPECT_EQ(p.hands[1] | p.hands[3], 0u);
    EXPECT_EQ(p.tricksTaken, 0);
}

TEST(SingleDummyProblem, DumpWritesHandsRestAndPlay) {
    SingleDummyProblem p = fixtures::defaultProblem();
    std::ostringstream plain;
    SingleDummyProblem::dump(plain, p);
    // The first line starts with the trump letter, N for trump 4, then seat 0's cards and the
    // tricks taken; seat 2's cards follow, then the unknown rest.
    EXPECT_EQ(plain.str(),
              "N     98765.AK2.A98.AQ taken: 0\n"
              "      AKQJT.Q43.KJT.32\n"
              "rest: 432.JT98765.Q765432.KJT987654\n");
    // After West's show-out the dump adds a ... line for the defenders' known cards, here East's
    // seven hearts, the rest and seat 0 lose the played and moved cards, and the play follows with
    // | between tricks.
    fixtures::play(p, {"D2", "D8", "D3", "DK", "H3", "C4"});
    p.trump = kestrin::Hearts;
    std::ostringstream played;
    SingleDummyProblem::dump(played, p);
    EXPECT_EQ(played.str(),
              "H     98765.AK2.A9.AQ taken: 1\n"
              "...   .JT98765..\n"
              "      AKQJT.Q4.JT.32\n"
              "rest: 432..Q7654.KJT98765\n"
              "D2 D8 D3 DK|H3 C4");
}

// The unknown set and the four hands must be pairwise disjoint, each defender's need non-negative
// and both needs together equal to the unknown count, and leaders must hold one entry per whole
// trick plus one, as 4 / 4 + 1 = 2 after four cards.
void checkInvariants(const SingleDummyProblem& p) {
    CardSet seen = p.currentUnknown();
    for (int s = 0; s < 4; ++s) {
        ASSERT_EQ(seen & p.hands[s], 0u) << "seat " << s;
        seen |= p.hands[s];
    }
    ASSERT_GE(p.need(1), 0);
    ASSERT_GE(p.need(3), 0);
    ASSERT_EQ(p.need(1) + p.need(3), kestrin::cardCount(p.currentUnknown()));
    ASSERT_EQ(p.leaders.size(), p.played.size() / 4 + 1);
}

// Plays random legal cards, checking the invariants, then takes them back one
// by one: every intermediate state must come back exactly.
TEST(SingleDummyProblem, RandomPlayThenUndoRestoresEveryState) {
    // A fixed seed makes each failure repeat with the same deals.
    std::mt19937_64 rng(20261215);
    for (int game = 0; game < testing_support::scaled(200); ++game) {
        SingleDummyProblem p = fixtures::defaultProblem();
        // rng() % 5 gives trump 0 to 4, including 4 as in the default problem.
        p.trump = static_cast<int>(rng() % 5);
        p.setFirstLeader(static_cast<int>(rng() % 4));
        std::vector<SingleDummyProblem> states{p};
        // rng() % 53 plays 0 to 52 cards, up to the whole deal.
        const int cards = static_cast<int>(rng() % 53);
        for (int i = 0; i < cards; ++i) {
            const int seat = p.seatOnPlay();
            std::vector<std::uint32_t> legal;
            CardSet possible = p.possibleCards(seat);
            for (int s = 0; s < 4; ++s) {
                if (!p.canPlaySuit(s)) continue;
                for (unsigned m = kestrin::suitOf(possible, s); m; m &= m - 1)
                    legal.push_back(kestrin::packCard(s, kestrin::lowestRank(m)));
            }
            // The test requires a legal card at every step while cards remain.
            ASSERT_FALSE(legal.empty()) << "game " << game << " card " << i;
            p.playCard(legal[rng() % legal.size()]);
            checkInvariants(p);
            // A failed ASSERT inside checkInvariants returns only from that helper;
            // HasFatalFailure carries the stop out to the test.
            if (HasFatalFailure()) return;
            // states[k] is the problem after k cards, so an undo back to k cards must give
            // states[k].
            states.push_back(p);
        }
        // Odd games undo by trick and even games by card.
        const bool byTrick = game % 2;
        while (!p.played.empty()) {
            if (byTrick) {
                ASSERT_TRUE(p.undoTrick());
                size_t n = p.played.size();
                // After undoTrick the play must stand at a trick boundary, so the card count is a
                // multiple of 4.
                ASSERT_EQ(n % 4, 0u);
                ASSERT_TRUE(fixtures::sameProblem(p, states[n])) << "game " << game << " at " << n;
            } else {
                ASSERT_TRUE(p.undoCard());
                ASSERT_TRUE(fixtures::sameProblem(p, states[p.played.size()]))
                    << "game " << game << " at " << p.played.size();
            }
        }
        ASSERT_TRUE(fixtures::sameProblem(p, states[0]));
    }
}

}  // namespace
