/*
 * Checks the binomial table and the card-choosing routines built on it: unranking a subset index
 * into cards, and random subsets, single cards, two-way splits and four-hand deals drawn from a
 * 64-bit engine. Bad arguments must throw std::invalid_argument and leave the output untouched.
 * Twin engines with one seed check that results are reproducible, and a scripted engine drives the
 * redraw step of uniformIndexBelow. Uniformity is judged by Pearson chi-square sums against a
 * Wilson-Hilferty bound near the 0.9995 quantile, so a correct generator still fails each such
 * check about once in two thousand runs.
 */
#include "kestrin/combinatorics.h"

#include "test_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

namespace {
using namespace kestrin;

TEST(BinomialTable, KnownEntries) {
    EXPECT_EQ(binomialTable[52][13], 635013559600ULL);
    EXPECT_EQ(binomialTable[52][26], 495918532948104ULL);
    // Entries with k above n hold zero, so a caller may index past the end of a row and read a
    // count of no subsets.
    EXPECT_EQ(binomialTable[3][5], 0u);
    EXPECT_EQ(binomialTable[26][26], 1u);
    EXPECT_EQ(binomialTable[0][0], 1u);
    EXPECT_EQ(binomialTable[52][0], 1u);
    EXPECT_EQ(binomialTable[5][2], 10u);
    // Pascal's rule must hold over the whole table, e.g. [5][2] = [4][1] + [4][2] = 4 + 6 = 10.
    for (int n = 1; n < binomialRows; ++n)
        for (int k = 1; k < binomialColumns; ++k)
            ASSERT_EQ(binomialTable[n][k], binomialTable[n - 1][k - 1] + binomialTable[n - 1][k])
                << n << " " << k;
}

// Five cards spread over the suits, lowest bit first: C2, C9, DA, H3, SK.
const CardSet five = suitSet(Clubs, 0x0081) | suitSet(Diamonds, rankAce) |
                     suitSet(Hearts, 0x0002) | suitSet(Spades, rankKing);

TEST(Unrank, EndsOfTheIndexRange) {
    CardSet out = 0;
    // Indices run from 0 to C(5,2) - 1 = 9: index 0 picks the highest two cards of from, and the
    // last index picks the lowest two.
    unrankSubset(&out, five, 0, 2, 5);
    EXPECT_EQ(out, suitSet(Hearts, 0x0002) | suitSet(Spades, rankKing));  // the two highest
    out = 0;
    unrankSubset(&out, five, 9, 2, 5);
    EXPECT_EQ(out, suitSet(Clubs, 0x0081));  // the two lowest
}

TEST(Unrank, EveryIndexGivesADistinctSubset) {
    const CardSet from = suitSet(Hearts, 0x0fff);  // 12 cards
    const int k = 5;
    std::map<CardSet, int> seen;
    // All C(12,5) = 792 indices are unranked. Each result must have k cards, lie inside from and
    // be new, so 792 map entries show that the indices map one to one onto the 5-card subsets.
    for (std::uint64_t i = 0; i < binomialTable[12][k]; ++i) {
        CardSet out = 0;
        unrankSubset(&out, from, i, k, 12);
        ASSERT_EQ(cardCount(out), k);
        ASSERT_EQ(out & ~from, 0u);
        ASSERT_TRUE(seen.emplace(out, 0).second) << "index " << i;
    }
    EXPECT_EQ(seen.size(), binomialTable[12][k]);
}

TEST(RandomChoices, RefuseArgumentsOutsideTheTable) {
    std::mt19937_64 engine(1);
    CardSet out = 0, other = 0;
    Hands deal{};
    const CardSet three = suitSet(Clubs, 0x0007);
    // n is the caller's count of from and must equal it, and k must lie in 0..n. Even so, 27 of
    // the 52-card pack is refused, and n of 53 or -1 is refused for any from.
    EXPECT_THROW(randomSubset(&out, three, engine, 4, 3), std::invalid_argument);   // k > n
    EXPECT_THROW(randomSubset(&out, three, engine, -1, 3), std::invalid_argument);
    EXPECT_THROW(randomSubset(&out, three, engine, 2, 4), std::invalid_argument);   // n != cards
    EXPECT_THROW(randomSubset(&out, fullPack, engine, 27, 52), std::invalid_argument);
    EXPECT_THROW(randomSubset(&out, 0, engine, 0, 53), std::invalid_argument);
    EXPECT_THROW(randomSubset(&out, 0, engine, 0, -1), std::invalid_argument);
    EXPECT_THROW(unrankSubset(&out, five, 10, 2, 5), std::invalid_argument);         // index too big
    EXPECT_THROW(unrankSubset(&out, five, 0, 6, 5), std::invalid_argument);
    EXPECT_THROW(randomCard(0, engine, 0), std::invalid_argument);                  // would divide by 0
    EXPECT_THROW(randomCard(three, engine, 2), std::invalid_argument);
    EXPECT_THROW(randomSplit(&out, &other, three, engine, 2), std::invalid_argument);
    EXPECT_THROW(randomSplit(&out, &other, fullPack, engine, 27), std::invalid_argument);
    EXPECT_THROW(randomDeal(&deal, engine, 0), std::invalid_argument);
    EXPECT_THROW(randomDeal(&deal, engine, 14), std::invalid_argument);
    // Every call above threw before writing, so out is still 0.
    EXPECT_EQ(out, 0u);
}

TEST(RandomChoices, SubsetOrsAndAlwaysDraws) {
    std::mt19937_64 engine(7), twin(7);
    CardSet out = suitSet(Spades, rankAce);
    // from is the four cards of five other than the spade king, so n = 4 matches its count; out
    // already holds the spade ace, which lies outside from.
    randomSubset(&out, five & ~suitSet(Spades, rankKing), engine, 0, 4);
    EXPECT_EQ(out, suitSet(Spades, rankAce));  // k = 0 adds nothing...
    twin();
    EXPECT_EQ(engine(), twin());  // ...but took one draw
    // Three of the five cards are ORed in, and the ace survives beside them: 3 + 1 = 4.
    randomSubset(&out, five, engine, 3, 5);
    EXPECT_EQ(cardCount(out), 4);  // the card outside from stays
    EXPECT_TRUE(out & suitSet(Spades, rankAce));
}

TEST(RandomChoices, SplitCardAndDealShapes) {
    std::mt19937_64 engine(11);
    const CardSet half = suitSet(Spades, fullSuit) | suitSet(Hearts, fullSuit);
    for (int i = 0; i < testing_support::scaled(200); ++i) {
        CardSet a = fullPack, b = fullPack;  // set, not ORed
        // a gets 13 of the 26 cards of half and b the other 13, and starting both at the full pack
        // proves each is overwritten.
        randomSplit(&a, &b, half, engine, 13);
        ASSERT_EQ(cardCount(a), 13);
        ASSERT_EQ(a & b, 0u);
        ASSERT_EQ(a | b, half);
    }
    // With a single card in from and n = 1 the draw is forced; the expected value is that card's
    // packed form as written here.
    EXPECT_EQ(randomCard(suitSet(Diamonds, rankTen), engine, 1), 1u | 0x0100u << 16);
    for (int n : {13, 5, 1}) {
        for (int i = 0; i < testing_support::scaled(200); ++i) {
            Hands deal = {{fullPack, fullPack, fullPack, fullPack}};
            // For n below 13 the four hands are disjoint but part of the pack stays undealt, so
            // the full-pack check applies only to n = 13.
            randomDeal(&deal, engine, static_cast<std::int8_t>(n));
            CardSet seen = 0;
            for (int p = 0; p < 4; ++p) {
                ASSERT_EQ(cardCount(deal[p]), n) << n;
                ASSERT_EQ(seen & deal[p], 0u) << n;
                seen |= deal[p];
            }
            if (n == 13) {
                ASSERT_EQ(seen, fullPack);
            }
        }
    }
}

TEST(RandomChoices, SameSeedSameChoices) {
    // Identical call sequences on equally seeded engines must give identical hands and subsets, so
    // nothing but the engine decides the choice.
    std::mt19937_64 a(2024), b(2024);
    for (int i = 0; i < 50; ++i) {
        Hands x{}, y{};
        randomDeal(&x, a, 13);
        randomDeal(&y, b, 13);
        for (int p = 0; p < 4; ++p) ASSERT_EQ(x[p], y[p]);
        CardSet s = 0, t = 0;
        randomSubset(&s, fullPack, a, 7, 52);
        randomSubset(&t, fullPack, b, 7, 52);
        ASSERT_EQ(s, t);
    }
}

// Draws come from a script, to see the redraw in the top range.
struct ScriptedEngine {
    std::vector<std::uint64_t> values;
    std::size_t next = 0;
    std::uint64_t operator()() { return values.at(next++); }
};

TEST(UniformIndex, RedrawsInTheIncompleteTopRange) {
    const std::uint64_t top = ~0ULL;
    const std::uint64_t total = 10;
    const std::uint64_t q = top / total;  // each index owns q draws
    const std::uint64_t limit = q * total;
    // limit and top both lie in the incomplete top range and are redrawn; limit - 1 = 10q - 1
    // gives (10q - 1) / q = 9, after three draws.
    ScriptedEngine engine{{limit, top, limit - 1}};
    EXPECT_EQ(detail::uniformIndexBelow(engine, total), 9u);
    EXPECT_EQ(engine.next, 3u);
    // An accepted draw maps to draw / q: 0 and q - 1 give 0, q gives 1, and 5q gives 5.
    ScriptedEngine low{{0, q - 1, q, 5 * q}};
    EXPECT_EQ(detail::uniformIndexBelow(low, total), 0u);
    EXPECT_EQ(detail::uniformIndexBelow(low, total), 0u);
    EXPECT_EQ(detail::uniformIndexBelow(low, total), 1u);
    EXPECT_EQ(detail::uniformIndexBelow(low, total), 5u);
    // With total 1, q is the whole range and limit equals top, so only the all-ones draw is
    // redrawn, and 12345 / q gives 0.
    ScriptedEngine one{{top, 12345}};
    EXPECT_EQ(detail::uniformIndexBelow(one, 1), 0u);  // k = 0: the all-ones draw is redrawn
    EXPECT_EQ(one.next, 2u);
}

// Chi-square bound at about the 0.9995 quantile (Wilson-Hilferty).
double chiSquareBound(int degrees) {
    // z is the standard normal quantile for a one-sided 0.9995. For 9 degrees, v = 2/81 and the
    // bound is 9 * (1 - 0.0247 + 3.29 * 0.1571)^3, about 29.9.
    const double z = 3.29;
    const double v = 2.0 / (9.0 * degrees);
    return degrees * std::pow(1.0 - v + z * std::sqrt(v), 3.0);
}

// Pearson's statistic with one expected count for all outcomes: squared deviations are summed and
// divided once by expected. Outcomes missing from counts were seen zero times, so each adds
// expected squared.
double chiSquare(const std::map<CardSet, int>& counts, int outcomes, int draws) {
    const double expected = static_cast<double>(draws) / outcomes;
    double sum = 0;
    for (const auto& entry : counts) sum += (entry.second - expected) * (entry.second - expected);
    sum += (outcomes - static_cast<int>(counts.size())) * expected * expected;
    return sum / expected;
}

TEST(Uniformity, SubsetsOfFiveCards) {
    std::mt19937_64 engine(12345);
    const int draws = testing_support::scaled(50000);
    // k runs over 1..4, giving 5, 10, 10 and 5 outcomes; k = 0 and k = 5 have a single outcome and
    // no degree of freedom to test.
    for (int k = 1; k <= 4; ++k) {
        std::map<CardSet, int> counts;
        for (int i = 0; i < draws; ++i) {
            CardSet out = 0;
            randomSubset(&out, five, engine, static_cast<std::int8_t>(k), 5);
            ++counts[out];
        }
        const int outcomes = static_cast<int>(binomialTable[5][k]);
        // Every subset must appear at least once before the spread is judged.
        EXPECT_EQ(static_cast<int>(counts.size()), outcomes) << k;
        EXPECT_LT(chiSquare(counts, outcomes, draws), chiSquareBound(outcomes - 1)) << k;
    }
}

TEST(Uniformity, SplitsCardsAndDealSeats) {
    std::mt19937_64 engine(777);
    const int draws = testing_support::scaled(50000);
    const CardSet six = suitSet(Hearts, 0x003f);
    std::map<CardSet, int> splits;
    for (int i = 0; i < draws; ++i) {
        CardSet a, b;
        randomSplit(&a, &b, six, engine, 3);
        // Choosing a fixes b, so the C(6,3) = 20 values of a cover every split.
        ++splits[a];
    }
    EXPECT_LT(chiSquare(splits, 20, draws), chiSquareBound(19));

    std::map<CardSet, int> cards;
    const CardSet seven = suitSet(Clubs, 0x0003) | suitSet(Spades, 0x1f00);
    // Each packed card is turned back into a one-card set to key the map; the seven cards are two
    // clubs and five spades.
    for (int i = 0; i < draws; ++i) ++cards[cardSetOf(unpackCard(randomCard(seven, engine, 7)))];
    EXPECT_EQ(cards.size(), 7u);
    EXPECT_LT(chiSquare(cards, 7, draws), chiSquareBound(6));

    // Where each card of the pack lands, and the seat of one card, for n = 2.
    std::map<CardSet, int> northCards;
    std::map<CardSet, int> aceSeat;
    for (int i = 0; i < draws; ++i) {
        Hands deal{};
        randomDeal(&deal, engine, 2);
        // rest & (0 - rest) isolates the lowest card and rest &= rest - 1 clears it, so both of
        // North's cards are counted: 2 * draws cards spread over 52 equally likely cards.
        for (CardSet rest = deal[North]; rest; rest &= rest - 1) ++northCards[rest & (0 - rest)];
        for (int p = 0; p < 4; ++p)
            if (deal[p] & suitSet(Spades, rankAce)) ++aceSeat[static_cast<CardSet>(p)];
        // Key 4 counts the deals where the ace is in no hand.
        if (!(deal.allCards() & suitSet(Spades, rankAce))) ++aceSeat[4];
    }
    EXPECT_LT(chiSquare(northCards, 52, 2 * draws), chiSquareBound(51));
    // The ace is in each hand with chance 2/52 and undealt with chance 44/52.
    const double n = draws;
    double sum = 0;
    // The five cells have unequal expected counts, which chiSquare cannot take, so the sum is
    // built here: 5 cells give 4 degrees.
    for (int seat = 0; seat < 5; ++seat) {
        const double expected = n * (seat < 4 ? 2.0 / 52 : 44.0 / 52);
        const double got = aceSeat[static_cast<CardSet>(seat)];
        sum += (got - expected) * (got - expected) / expected;
    }
    EXPECT_LT(sum, chiSquareBound(4));

    // Full deals: each club lands in each seat a quarter of the time.
    std::map<CardSet, int> clubSeats;
    for (int i = 0; i < draws / 4; ++i) {
        Hands deal{};
        randomDeal(&deal, engine, 13);
        // Key 4 * r + p gives one cell per club rank and seat, 52 in all, with 13 entries per
        // deal.
        for (int p = 0; p < 4; ++p)
            for (int r = 0; r < 13; ++r)
                if (deal[p] & suitSet(Clubs, rankBitOf(r))) ++clubSeats[static_cast<CardSet>(4 * r + p)];
    }
    EXPECT_LT(chiSquare(clubSeats, 52, 13 * (draws / 4)), chiSquareBound(51));
}

}  // namespace
