// The views over the real model, drawn offscreen and in a shown window.
#include "offscreen.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <libintl.h>

#include <sstream>

#include "gui/cards_widget_panel.h"
#include "gui/colours.h"
#include "gui/label_markup.h"
#include "gui/main_window.h"
#include "gui/single_dummy_problem_model.h"
#include "gui/solver_choices.h"
#include "gui/text_widget_with_model.h"
#include "event_wait.h"
#include "hand_text.h"
#include "ui_language.h"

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
    // Long enough for a repaint loop to show itself a few times over.
    constexpr std::chrono::milliseconds quietSpan{200};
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
    ASSERT_TRUE(showDrawn(window));
    const int afterShow = model.asked;
    EXPECT_GE(afterShow, 1);
    runEventsFor(quietSpan);
    EXPECT_EQ(model.asked, afterShow);
    model.notify();
    EXPECT_TRUE(waitUntil([&] { return model.asked > afterShow && windowDrawn(window); }));
    runEventsFor(quietSpan);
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

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The summary box of the main window at its default and its minimum size
// shows every line, measured by FLTK at the size it is drawn: both
// languages, every solver, the widest contracts, counts and estimator word.
TEST(MainView, SummaryShowsEveryLineAtTheDefaultAndMinimumSizes) {
    REQUIRE_DISPLAY();
    // Readable still; a text that needs smaller type is too long.
    constexpr Fl_Fontsize smallestReadable = 12;
    const struct {
        int level, trump, doubled;
        bool vulnerable;
        int tricksTaken;
    } contracts[] = {{0, 4, 0, false, 0}, {6, 4, 2, true, 0}, {6, 3, 2, true, 12},
                     {0, 1, 1, false, 12}};
    const WindowSize designed{mainWindowWidth, mainWindowHeight};
    const WindowSize minimum = mainWindowMinimumSize();
    const struct {
        WindowSize window;
        const char* language;
    } runs[] = {{designed, "en"}, {designed, "pl"}, {minimum, "en"}, {minimum, "pl"}};
    for (const auto& run : runs) {
        const WindowSize window = run.window;
        const char* const language = run.language;
        const ButtonBox box = mainButtonBox(5, window.w, window.h);
        UiLanguage ui(language);
        for (const auto& c : contracts) {
            SingleDummyProblem problem(hand("AKQJT.Q43.KJT.32"), hand("98765.AK2.A98.AQ"), 0);
            problem.level = c.level;
            problem.trump = c.trump;
            problem.doubled = c.doubled;
            problem.vulnerable = c.vulnerable;
            problem.tricksTaken = c.tricksTaken;
            for (const SolverChoice& choice : solverChoices) {
                std::unique_ptr<SingleDummySolver> solver(choice.create(
                    problem,
                    std::make_shared<CardsDealer::WeightFactory<WFromHistoryDealer>>(
                        veryAccurateQuickCards),
                    1));
                dynamic_cast<SingleDummySolverWithResults&>(*solver).samples = 4294967295u;
                SingleDummyProblemModel model(&problem, solver.get());
                TextWidgetWithModel summary((2 * window.w) / 3, 0, box.w, box.h, &model);
                styleSummary(summary);
                const std::string text = model.text();
                const LabelFit fit = summary.labelFit(text);
                const std::string name = std::to_string(window.w) + "x" + std::to_string(window.h) +
                                         " " + language + " " + plainText(text);
                EXPECT_GE(fit.size, smallestReadable) << name;
                EXPECT_TRUE(fit.align & FL_ALIGN_BOTTOM) << name;
                fl_font(summary.labelfont(), fit.size);
                int height = 0;
                for (const std::string& line : lines(plainText(text))) {
                    int w = 0, h = 0;
                    fl_measure(line.c_str(), w, h, 0);
                    EXPECT_LE(w, fit.w) << "wraps: " << line << " in " << name;
                    height += fl_height();
                }
                EXPECT_LE(height, fit.h) << name;
            }
        }
    }
}

// Type shrinks only as far as the text needs, and a text too tall for any
// size keeps its first line in view.
TEST(MainView, SummaryShrinksOnlyWhenItMust) {
    REQUIRE_DISPLAY();
    struct FixedText : TextModel {
        std::string value;
        std::string text() const override { return value; }
    } model;
    TextWidgetWithModel summary(600, 0, 300, 100, &model);
    styleSummary(summary);
    EXPECT_EQ(summary.labelFit("Contract: 1NT").size, summaryLabelSize);
    // Six lines: the largest size at which they fit the 100 pixels.
    const std::string sixLines = "a\nb\nc\nd\ne\nf";
    auto height = [&](Fl_Fontsize size) {
        int w = 0, h = 0;
        measureMarkup(sixLines, {FL_HELVETICA_BOLD, size, FL_WHITE}, w, h);
        return h;
    };
    const Fl_Fontsize six = summary.labelFit(sixLines).size;
    EXPECT_LE(height(six), 100);
    if (six < summaryLabelSize) {
        EXPECT_GT(height(six + 1), 100);
    }
    const LabelFit tall = summary.labelFit(std::string(40, '\n') + "x");
    EXPECT_EQ(tall.size, TextWidgetWithModel::smallestLabelSize);
    EXPECT_TRUE(tall.align & FL_ALIGN_TOP);
    EXPECT_FALSE(tall.align & FL_ALIGN_BOTTOM);

    // Drawn: the first of the too many lines is at the top of the box.
    model.value = "Contract: 1NT" + std::string(40, '\n') + "x";
    const offscreen::Picture p = offscreen::Picture::of(summary);
    EXPECT_GT(p.count(offscreen::white, 0, 0, 300, 20), 10);
}

}  // namespace

namespace {

// At the main window's minimum size every hand shows all the cards it may
// hold, the worst case included (a 13-card suit at the top and bottom, a
// defender on lead showing the 26 unknown cards in two suits), and every
// button keeps its label whole in both languages.
TEST(MainView, MinimumSizeKeepsEveryCardAndLabel) {
    REQUIRE_DISPLAY();
    const WindowSize minimum = mainWindowMinimumSize();
    EXPECT_LE(minimum.w, mainWindowWidth);
    EXPECT_LE(minimum.h, mainWindowHeight);
    SingleDummyProblem problem(hand("-.AKQJT98765432.-.-"), hand("AKQJT98765432.-.-.-"), 0);
    SingleDummyProblemModel model(&problem, nullptr);
    CardsWidgetPanel panel(0, 0, minimum.w, minimum.h, &model, &model, "  N  \nW   E\n  S  ");
    panel.setCardWidth(mainCardWidth);
    const int shown[4] = {13, 0, 13, 26};
    for (int seat = 0; seat < 4; ++seat) {
        const CardsWidget& h = panel.hands[seat];
        int cards = 0;
        for (int row = 0; row < model.rowCount(seat); ++row) cards += model.cardsInRow(seat, row);
        EXPECT_EQ(cards, shown[seat]) << "seat " << seat;
        EXPECT_EQ(h.cardsPerLine(), mainCardsPerLine) << "seat " << seat;
        EXPECT_LE(h.contentHeight(), h.h()) << "seat " << seat << ": rows cut at the bottom";
    }

    const char* const labels[] = {"more calculation (1sec)", "much more calculation (5sec)",
                                  "|<\nall", "<<\ntrick", "<\ncard", "problem setup"};
    for (const char* language : {"en", "pl"}) {
        UiLanguage ui(language);
        for (int n = 0; n < 6; ++n) {
            const ButtonBox box = mainButtonBox(n, minimum.w, minimum.h);
            Fl_Button button(box.x, box.y, box.w, box.h, gettext(labels[n]));
            fl_font(button.labelfont(), button.labelsize());
            int w = 0, h = 0;
            fl_measure(button.label(), w, h, 0);
            // FLTK keeps an inside label clear of the box's frame.
            EXPECT_LE(w, box.w - Fl::box_dw(button.box()) - 6) << language << " " << labels[n];
            EXPECT_LE(h, box.h - Fl::box_dh(button.box())) << language << " " << labels[n];
        }
    }
}

}  // namespace
