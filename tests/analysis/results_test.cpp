/*
 * Checks the per-card results table: how a card maps to its index, how add credits one value to a
 * group of cards and addScaled folds one table into another, and the value and ratio texts
 * formatted from a sum and weight.
 */
#include "analysis/results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "problem_fixtures.h"

using fixtures::card;

namespace {

// Clubs are suit 0 and spades 3, and the two is rank 0: HQ is rank 10 in hearts (suit 2), so 4 ×
// 10 + 2 = 42, and SA is 4 × 12 + 3 = 51.
TEST(Results, IndexIsFourTimesRankPlusSuit) {
    EXPECT_EQ(resultIndex(card("C2")), 0);
    EXPECT_EQ(resultIndex(card("S2")), 3);
    EXPECT_EQ(resultIndex(card("C3")), 4);
    EXPECT_EQ(resultIndex(card("HQ")), 42);
    EXPECT_EQ(resultIndex(card("SA")), 51);
}

TEST(Results, AddCreditsEveryCardOfTheGroup) {
    Results r{};
    // 0x1c00 sets bits 10, 11 and 12, the queen, king and ace in the rank order above; value 3 at
    // weight 0.5 adds 3 × 0.5 = 1.5 to each sum and 0.5 to each weight.
    r.add(kestrin::Hearts, 0x1c00, 3, 0.5);  // A K Q of hearts
    // 0x0400 is the queen alone: value 1 at weight 2 adds 2 to its sum, making 3.5, and its weight
    // becomes 2.5.
    r.add(kestrin::Hearts, 0x0400, 1, 2);
    for (const char* c : {"HA", "HK"}) {
        EXPECT_DOUBLE_EQ(r[resultIndex(card(c))].sum, 1.5) << c;
        EXPECT_DOUBLE_EQ(r[resultIndex(card(c))].weight, 0.5) << c;
    }
    EXPECT_DOUBLE_EQ(r[resultIndex(card("HQ"))].sum, 3.5);
    EXPECT_DOUBLE_EQ(r[resultIndex(card("HQ"))].weight, 2.5);
    EXPECT_EQ(r[resultIndex(card("HJ"))].weight, 0);
    EXPECT_EQ(r[resultIndex(card("SA"))].weight, 0);

    Results total{};
    total.add(kestrin::Hearts, 0x1000, 1, 1);
    // The other table's sums and weights are scaled by 0.25: the ace gets 1 + 1.5 × 0.25 = 1.375
    // and weight 1 + 0.5 × 0.25 = 1.125; the queen's weight is 2.5 × 0.25 = 0.625.
    total.addScaled(r, 0.25);
    EXPECT_DOUBLE_EQ(total[resultIndex(card("HA"))].sum, 1 + 0.375);
    EXPECT_DOUBLE_EQ(total[resultIndex(card("HA"))].weight, 1.125);
    EXPECT_DOUBLE_EQ(total[resultIndex(card("HQ"))].weight, 0.625);
    // clear empties every entry, so a table can be reused for a new total.
    total.clear();
    EXPECT_EQ(total[resultIndex(card("HA"))].weight, 0);
}

TEST(Results, FormattedTexts) {
    const long double largest = std::numeric_limits<double>::max();
    // The value text is the mean sum / weight with the given digits, a percent mean shown times
    // 100 as in 2 / 3 = 66.67%, or ? when there is no finite mean; the ratio text always shows the
    // sum and weight, in six significant digits such as 1.23457e+06, and adds = and the value only
    // when there is one.
    struct Case {
        long double sum, weight;
        bool percent;
        int precision;
        const char* value;
        const char* ratio;
    } cases[] = {
        {19.5, 2, false, 2, "9.75", "19.5 / 2 = 9.75"},
        {1, 2, false, 2, "0.50", "1 / 2 = 0.50"},
        {1, 2, true, 1, "50.0%", "1 / 2 = 50.0%"},
        {3, 4, false, 2, "0.75", "3 / 4 = 0.75"},
        {1, 1, false, 2, "1.00", "1 / 1 = 1.00"},
        {1, 3, false, 0, "0", "1 / 3 = 0"},
        {2, 3, true, 2, "66.67%", "2 / 3 = 66.67%"},
        {1234567, 1, false, 1, "1234567.0", "1.23457e+06 / 1 = 1234567.0"},
        {0, 0, false, 2, "?", "0 / 0"},
        {5, 0, true, 2, "?", "5 / 0"},
        // Sums past the largest double still have a mean; a mean that is not
        // a number is no value.
        {26 * largest, 2 * largest, false, 2, "13.00", "4.674e+309 / 3.59539e+308 = 13.00"},
        {HUGE_VAL, 1, false, 2, "?", "inf / 1"},
        {HUGE_VAL, HUGE_VAL, true, 2, "?", "inf / inf"},
        {std::numeric_limits<double>::quiet_NaN(), 2, false, 2, "?", "nan / 2"},
    };
    for (const Case& c : cases) {
        // ResultEntry takes the sum first and the weight second, as in the cases.
        ResultEntry e{c.sum, c.weight};
        EXPECT_EQ(formatResultValue(e, c.percent, c.precision), c.value) << c.sum << "/" << c.weight;
        EXPECT_EQ(formatResultRatio(e, c.percent, c.precision), c.ratio) << c.sum << "/" << c.weight;
    }
}

}  // namespace
