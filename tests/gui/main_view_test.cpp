// The views over the real model, drawn offscreen and in a shown window.
#include "offscreen.h"

#include <FL/Fl_Double_Window.H>

#include "gui/cards_widget_panel.h"
#include "gui/colours.h"
#include "gui/single_dummy_problem_model.h"
#include "gui/text_widget_with_model.h"
#include "hand_text.h"

namespace {

using testing_support::hand;

// Card faces are white; the table is green and captions are small.
int whitePixels(CardsWidget& widget) { return offscreen::Picture::of(widget).count(offscreen::white); }

TEST(MainView, DefaultProblemShowsDefenderOnLeadWithAllUnknownCards) {
    REQUIRE_DISPLAY();
    SingleDummyProblem problem(hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0);
    SingleDummyProblemModel model(&problem, nullptr);
    CardsWidgetPanel panel(0, 0, 900, 600, &model, &model, "  N  \nW   E\n  S  ");
    panel.setCardWidth(45);
    const int dummy = whitePixels(panel.hands[0]);
    const int right = whitePixels(panel.hands[1]);
    const int declarer = whitePixels(panel.hands[2]);
    const int left = whitePixels(panel.hands[3]);
    EXPECT_EQ(right, 0);
    EXPECT_GT(dummy, 13 * 200);
    EXPECT_GT(declarer, 13 * 200);
    EXPECT_GT(left, declarer);  // 26 overlapping cards against 13
    EXPECT_EQ(offscreen::Picture::of(panel.trick).count(offscreen::white), 0);
}

// A shown window paints its views once per change, not over and over.
TEST(MainView, SummaryRepaintsOnlyWhenTold) {
    REQUIRE_DISPLAY();
    struct CountingText : TextModel {
        mutable int asked = 0;
        std::string text() const override {
            ++asked;
            return "Contract: @Cffe7ba;1NT@n;";
        }
    } model;
    Fl_Double_Window window(300, 100);
    TextWidgetWithModel summary(0, 0, 300, 100, &model);
    summary.color(colours::tableGreen);
    window.end();
    window.show();
    for (int i = 0; i < 20; ++i) Fl::wait(0.01);
    const int afterShow = model.asked;
    EXPECT_GE(afterShow, 1);
    for (int i = 0; i < 20; ++i) Fl::wait(0.01);
    EXPECT_EQ(model.asked, afterShow);
    model.notify();
    for (int i = 0; i < 20; ++i) Fl::wait(0.01);
    EXPECT_EQ(model.asked, afterShow + 1);
    window.hide();
}

}  // namespace

#include "analysis/monte_carlo_solver.h"

namespace {

// The whole road of a click: play, reset, one second of Monte Carlo, views told.
TEST(MainView, OpeningLeadGivesValuesToDummysCards) {
    SingleDummyProblem problem(hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0);
    MonteCarloSolver solver(&problem,
                            std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>(), 1);
    SingleDummyProblemModel model(&problem, &solver);
    CardsWidget left(0, 100, 300, 400, &model, 3);
    EXPECT_NE(model.text().find("Sample size: 0"), std::string::npos);
    model.cardClicked(&left, 1, 0);  // West leads the jack of hearts
    ASSERT_EQ(problem.seatOnPlay(), 0);
    EXPECT_EQ(model.text().find("Sample size: 0"), std::string::npos) << model.text();
    int best = 0;
    for (int i = 0; i < model.cardsInRow(0, 1); ++i) {  // dummy must follow in hearts
        const CardView view = model.cardView(0, 1, i);
        EXPECT_TRUE(view.playable);
        EXPECT_NE(view.text, "?");
        best += view.best;
    }
    EXPECT_GE(best, 1);
    EXPECT_FALSE(model.cardView(0, 0, 0).playable);  // spades: must follow hearts
}

}  // namespace
