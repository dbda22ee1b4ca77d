/*
 * Tests FixedCardsDealer, which takes each seat's fixed cards through setFixedHands and then, on
 * each dealHands call, completes them into a full deal with the given mt19937_64 engine. Every
 * test calls setFixedHands before dealing. The tests check four things: that each deal is legal
 * and keeps the fixed cards, that equal seeds give equal deals and use up an equal number of
 * engine draws, that each completion of the free cards is equally likely, and that a free card
 * goes to each seat in proportion to the cards that seat still needs.
 */
#include "dealer/fixed_cards_dealer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "hand_text.h"
#include "test_scale.h"

namespace {

using testing_support::hand;

// One table row: a name that failure messages show, and one hand text per seat in seat order 0 to
// 3, with suits separated by dots.
struct FixedCase {
    const char* name;
    const char* fixed[4];
};

// The rows run from no card fixed to all 52 fixed; the last row leaves no free card, so every deal
// it gives must equal the fixed hands.
const FixedCase kFixedCases[] = {
    {"nothing fixed", {"...", "...", "...", "..."}},
    {"North complete", {"AKQJT98765432...", "...", "...", "..."}},
    {"West five cards", {"...", "...", "...", "AK.Q.J.T"}},
    {"every seat partly", {"A...", ".K..", "..Q.", "...J2"}},
    {"whole deal", {"AKQJ.T98.765.432", "T98.765.432.AKQJ", "765.432.AKQJ.T98", "432.AKQJ.T98.765"}},
};

TEST(FixedCardsDealer, DealsCompleteTheFixedHands) {
    for (const FixedCase& c : kFixedCases) {
        kestrin::CardSet fixed[4];
        for (int seat = 0; seat < 4; ++seat) fixed[seat] = hand(c.fixed[seat]);
        FixedCardsDealer dealer;
        dealer.setFixedHands(fixed);
        std::mt19937_64 engine(17);
        // The loop count passes through testing_support::scaled, like the other long loops here.
        for (int i = 0; i < testing_support::scaled(2000); ++i) {
            kestrin::Hands deal{};
            dealer.dealHands(deal, engine);
            kestrin::CardSet seen = 0;
            for (int seat = 0; seat < 4; ++seat) {
                ASSERT_EQ(kestrin::cardCount(deal[seat]), 13) << c.name << " seat " << seat;
                ASSERT_EQ(deal[seat] & fixed[seat], fixed[seat]) << c.name << " seat " << seat;
                // seen holds the cards of the seats checked so far, so a nonzero overlap means a
                // card was dealt twice.
                ASSERT_EQ(deal[seat] & seen, 0u) << c.name << " seat " << seat;
                seen |= deal[seat];
            }
            // Four disjoint hands of 13 cards make 52 cards, so this proves the union is exactly
            // the pack.
            ASSERT_EQ(seen, kestrin::fullPack) << c.name;
        }
    }
}

TEST(FixedCardsDealer, SameSeedSameDeals) {
    for (const FixedCase& c : kFixedCases) {
        kestrin::CardSet fixed[4];
        for (int seat = 0; seat < 4; ++seat) fixed[seat] = hand(c.fixed[seat]);
        FixedCardsDealer first, second;
        first.setFixedHands(fixed);
        second.setFixedHands(fixed);
        SeededDealer a(&first, 99), b(&second, 99);
        for (int i = 0; i < 100; ++i) {
            kestrin::Hands x{}, y{};
            a.dealer->dealHands(x, a.engine);
            b.dealer->dealHands(y, b.engine);
            for (int seat = 0; seat < 4; ++seat) ASSERT_EQ(x[seat], y[seat]) << c.name << " deal " << i;
        }
        // Three draws per deal, also for seats that need nothing.
        std::mt19937_64 reference(99);
        // 100 deals at three draws each is 300 draws, so a's next output must equal the reference
        // engine's 301st.
        reference.discard(300);
        EXPECT_EQ(a.engine(), reference()) << c.name;
    }
}

// The free cards must be spread so that every completion is equally likely.
// Six free cards going 2-2-1-1 have 180 completions; a chi-square over them
// with a fixed seed stays far below the 0.9999 quantile (about 250 for 179
// degrees of freedom) unless the draw is biased.
TEST(FixedCardsDealer, FreeCardsAreDealtUniformly) {
    // North and East hold 11 cards each and South and West hold 12, so the seats need 2, 2, 1 and
    // 1 cards: 6!/(2!·2!) = 180 completions.
    const kestrin::CardSet fixed[4] = {hand("AKQJT98765.A.."), hand("432.KQJT98765.."),
                                       hand(".432.AKQJT9876."), hand("..5432.AKQJT98")};
    FixedCardsDealer dealer;
    dealer.setFixedHands(fixed);
    ASSERT_EQ(kestrin::cardCount(dealer.freeCards()), 6);
    const int completions = 180;
    // About 200 deals per completion before scaling.
    const int deals = testing_support::scaled(completions * 200);
    std::map<std::string, int> seen;
    std::mt19937_64 engine(2024);
    for (int i = 0; i < deals; ++i) {
        kestrin::Hands deal{};
        dealer.dealHands(deal, engine);
        // The text works as a map key that tells the completions apart.
        seen[deal.pbnDealText(0, dealer.freeCards())]++;
    }
    // Every completion must turn up at least once.
    ASSERT_EQ(seen.size(), static_cast<size_t>(completions));
    const double expected = static_cast<double>(deals) / completions;
    double chiSquare = 0;
    for (const auto& entry : seen) chiSquare += (entry.second - expected) * (entry.second - expected) / expected;
    EXPECT_LT(chiSquare, 250.0) << deals << " deals";
}

// Every seat gets each free card with the chance of its share of the free
// cards: here North needs 13 of 47, West gets 8.
TEST(FixedCardsDealer, SharesFollowTheNeeds) {
    // Only West is fixed, with five cards, so 47 cards are free and the seats need 13, 13, 13 and
    // 8 of them.
    const kestrin::CardSet fixed[4] = {0, 0, 0, hand("AK.Q.J.T")};
    FixedCardsDealer dealer;
    dealer.setFixedHands(fixed);
    const int deals = testing_support::scaled(40000);
    int counts[4] = {};
    std::mt19937_64 engine(5);
    const kestrin::CardSet probe = hand("..2.");  // one free card
    for (int i = 0; i < deals; ++i) {
        kestrin::Hands deal{};
        dealer.dealHands(deal, engine);
        for (int seat = 0; seat < 4; ++seat)
            if (deal[seat] & probe) counts[seat]++;
    }
    // About 0.277 for each of the first three seats and 0.170 for West.
    const double share[4] = {13.0 / 47, 13.0 / 47, 13.0 / 47, 8.0 / 47};
    double chiSquare = 0;
    for (int seat = 0; seat < 4; ++seat) {
        const double e = share[seat] * deals;
        chiSquare += (counts[seat] - e) * (counts[seat] - e) / e;
    }
    EXPECT_LT(chiSquare, 21.1);  // 0.9999 quantile, 3 degrees of freedom
}

}  // namespace
