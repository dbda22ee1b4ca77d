// The problem dialog's fields: choice lists, filling from a problem and from
// a dealer factory, and reading the constraint.
#include <gtest/gtest.h>

#include <FL/Fl_Help_View.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "analysis/lua_dealers.h"
#include "analysis/problem_fixtures.h"
#include "gui/panekit/edit_menus.h"
#include "gui/panekit/message_boxes.h"
#include "gui/problem_dialog.h"
#include "gui/solver_choices.h"
#include "gui/label_markup.h"
#include "gui/offscreen.h"
#include "event_wait.h"
#include "key_press.h"
#include "mouse_button.h"
#include "right_click.h"
#include "window_pixels.h"
#include "ui_language.h"

namespace {

using fixtures::hand;

// Fl_Choice::size() counts the menu's closing null item too, so the loop stops one short and
// returns each real item's text in menu order.
std::vector<std::string> itemTexts(const Fl_Choice& choice) {
    std::vector<std::string> texts;
    for (int i = 0; i < choice.size() - 1; ++i) texts.push_back(choice.menu()[i].text);
    return texts;
}

// value() is the index of the selected item, so this reads that item's text straight from the menu
// array.
std::string selectedText(const Fl_Choice& choice) { return choice.menu()[choice.value()].text; }

// lastSolverChoice is static and outlives each dialog, so it is reset before every dialog is
// built; otherwise a solver chosen in one test would carry into the next.
struct DialogTest : ::testing::Test {
    void SetUp() override {
        REQUIRE_DISPLAY();
        ProblemDealDialog::lastSolverChoice = 0;
        dialog = std::make_unique<ProblemDealDialog>();
    }
    std::unique_ptr<ProblemDealDialog> dialog;
};

// The choice lists and their default selections, in the untranslated language.
TEST_F(DialogTest, ChoiceListsAndInitialSelections) {
    EXPECT_EQ(itemTexts(dialog->levelChoice),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(itemTexts(dialog->doublingChoice), (std::vector<std::string>{"", "x", "xx"}));
    EXPECT_EQ(itemTexts(dialog->vulnerabilityChoice), (std::vector<std::string>{"non-vul", "vul"}));
    EXPECT_EQ(itemTexts(dialog->leaderChoice),
              (std::vector<std::string>{"left defender", "dummy", "right defender", "declarer"}));
    // Thirteen items in the tricks choice, with the first one, "0", selected.
    EXPECT_EQ(dialog->tricksChoice.size() - 1, 13);
    EXPECT_EQ(selectedText(dialog->tricksChoice), "0");
    EXPECT_EQ(itemTexts(dialog->estimatorChoice),
              (std::vector<std::string>{"none", "fast", "accurate", "very accurate"}));
    EXPECT_EQ(itemTexts(dialog->solverChoice),
              (std::vector<std::string>{"Monte Carlo tricks-based", "Monte Carlo win-lose",
                                        "Dual tricks-based", "Dual win-lose",
                                        "Dual Biggest Set tricks-based",
                                        "Dual Biggest Set win-lose", "DualSwap tricks-based",
                                        "DualSwap win-lose", "Hybrid tricks-based",
                                        "Hybrid win-lose"}));
    // Each factory list has one entry per item of its choice list: ten solvers and four
    // estimators.
    EXPECT_EQ(dialog->solverFactories.size(), 10u);
    EXPECT_EQ(dialog->estimatorFactories.size(), 4u);

    // The suit items carry label markup, so they are compared through plainText; the NT item has
    // none and is compared as it stands.
    const std::vector<std::string> strains = itemTexts(dialog->strainChoice);
    ASSERT_EQ(strains.size(), 5u);
    EXPECT_EQ(plainText(strains[0]), "\u2663");
    EXPECT_EQ(plainText(strains[1]), "\u2666");
    EXPECT_EQ(plainText(strains[2]), "\u2665");
    EXPECT_EQ(plainText(strains[3]), "\u2660");
    EXPECT_EQ(strains[4], "NT");
    // The defaults are NT, level "1", no doubling and the left defender on lead.
    EXPECT_EQ(dialog->strainChoice.value(), 4);
    EXPECT_EQ(dialog->levelChoice.value(), 0);
    EXPECT_EQ(dialog->doublingChoice.value(), 0);
    EXPECT_EQ(dialog->leaderChoice.value(), 0);
}

TEST_F(DialogTest, LayoutKeepsTheHelpViewBesideTheFields) {
    // 790 by 414 is the designed size; the positions checked below hold at that size.
    EXPECT_EQ(dialog->w(), 790);
    EXPECT_EQ(dialog->h(), 414);
    // Side by side in the content that scrolls when the window is smaller.
    EXPECT_EQ(dialog->helpView.parent(), &dialog->frame.content());
    EXPECT_EQ(dialog->leftPane.parent(), &dialog->frame.content());
    EXPECT_EQ(dialog->frame.parent(), dialog.get());
    EXPECT_EQ(dialog->okCancel.parent(), &dialog->leftPane);
    EXPECT_EQ(dialog->constraintsEditor.parent(), &dialog->leftPane);
    EXPECT_EQ(dialog->helpView.x(), 430);
    EXPECT_EQ(dialog->helpView.w(), 360);
    EXPECT_EQ(dialog->estimatorChoice.y(), 248);
    EXPECT_EQ(dialog->vulnerabilityChoice.x(), 339);
    EXPECT_EQ(dialog->vulnerabilityChoice.w(), 86);
    // Focus order: the inputs, the eight choices, the editor, the buttons.
    const Fl_Widget* order[] = {&dialog->dummyInput,       &dialog->leftOpponentInput,
                                &dialog->rightOpponentInput, &dialog->declarerInput,
                                &dialog->unknownInput,      &dialog->levelChoice,
                                &dialog->strainChoice,      &dialog->doublingChoice,
                                &dialog->vulnerabilityChoice, &dialog->leaderChoice,
                                &dialog->tricksChoice,      &dialog->solverChoice,
                                &dialog->estimatorChoice,   &dialog->constraintsEditor,
                                &dialog->okCancel};
    // FLTK moves focus by child order, so the children's indices in leftPane must strictly
    // increase along the expected order.
    int last = -1;
    for (const Fl_Widget* w : order) {
        const int at = dialog->leftPane.find(w);
        EXPECT_GT(at, last) << "child out of order";
        last = at;
    }
    // rfind(prefix, 0) can only match at position 0, so comparing it with 0 is a starts-with test.
    EXPECT_EQ(plainText(dialog->dummyInput.tooltip()).rfind("(required) Cards distribiution", 0),
              0u);
    EXPECT_EQ(plainText(dialog->leftOpponentInput.tooltip()).rfind("Cards distribiution", 0), 0u);
    EXPECT_NE(plainText(dialog->unknownInput.tooltip()).find("Can be auto-deduced"),
              std::string::npos);
    // The help page must mention each listed topic; the failing part is printed.
    const std::string help = dialog->helpView.value();
    for (const char* part : {"Deal constraints", "About", "Examples", "Cards set operations",
                             "Commands", "hcp", "semiBalanced", "nt("})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

// The constraint editor's edit menu is the editor's own child and opens on a
// right-click over it, also once the dialog has grown.
TEST_F(DialogTest, RightClickInTheConstraintEditorOpensTheEditMenu) {
    // Looks for the popup menu among the editor's children; if there are several, the last one
    // found is kept.
    Fl_Text_Editor& editor = dialog->constraintsEditor;
    const EditPopupMenu* menu = nullptr;
    for (int i = 0; i < editor.children(); ++i)
        if (auto* m = dynamic_cast<const EditPopupMenu*>(editor.child(i))) menu = m;
    ASSERT_NE(menu, nullptr) << "no edit menu among the editor's children";
    EXPECT_EQ(menu->target(), &editor);
    dialog->show();
    // Runs once at the designed size and once 300 pixels larger each way (1090 by 714), so the
    // menu must open wherever the editor has grown to.
    for (const int grow : {0, 300}) {
        dialog->size(790 + grow, 414 + grow);
        ASSERT_TRUE(waitUntil([&] { return windowDrawn(*dialog); })) << grow;
        // One click 20 by 10 pixels in from the top-left corner, and one 30 pixels in from the
        // bottom-right corner.
        EXPECT_TRUE(rightClickOpensMenu(*dialog, editor.x() + 20, editor.y() + 10)) << grow;
        EXPECT_TRUE(rightClickOpensMenu(*dialog, editor.x() + editor.w() - 30,
                                        editor.y() + editor.h() - 30))
            << "far corner, grown by " << grow;
    }
    dialog->hide();
}

// Far below its designed size (no window manager keeps to the minimum),
// Tab down the choices to the constraint editor scrolls at each step, and
// no choice stays drawn as focused: the dialog shows what a full redraw of
// it shows.
TEST_F(DialogTest, TabbedDownWhileSmallNoChoiceStaysDrawnFocused) {
    // Waits for the next complete draw; it is called after every change before pixels or focus are
    // checked.
    auto drawn = [&] { return waitUntil([&] { return windowDrawn(*dialog); }); };
    ASSERT_TRUE(showDrawn(*dialog));
    // 400 by 250 is far below 790 by 414, so most fields lie outside the scrolled view.
    dialog->resize(dialog->x(), dialog->y(), 400, 250);
    // Starting at the leader choice, four Tabs should land on tricks, solver, estimator and then
    // the editor, in that order.
    dialog->leaderChoice.take_focus();
    ASSERT_TRUE(drawn());
    for (const Fl_Widget* next : std::initializer_list<const Fl_Widget*>{
             &dialog->tricksChoice, &dialog->solverChoice, &dialog->estimatorChoice,
             &dialog->constraintsEditor}) {
        pressKey(dialog.get(), FL_Tab, "\t");
        ASSERT_TRUE(drawn());
        ASSERT_EQ(Fl::focus(), next);
    }
    // Reaching the editor must have scrolled the frame down from its top.
    EXPECT_GT(dialog->frame.yposition(), 0) << "scrolled down";
    // stalePixels compares the window with a full redraw of it; any difference is a leftover from
    // drawing before a scroll.
    EXPECT_EQ(stalePixels(*dialog), 0) << "pixels left from before a scroll";
    dialog->hide();
}

// A check run by OK (on the button's release) points at the field at
// fault, out of view at the top: the dialog scrolls to it.
TEST_F(DialogTest, ACheckRunByOkBringsTheFieldIntoView) {
    ASSERT_TRUE(showDrawn(*dialog));
    dialog->resize(dialog->x(), dialog->y(), 400, 250);
    ASSERT_TRUE(waitUntil([&] { return windowDrawn(*dialog); }));
    // Down to the buttons, the fields at the top out of view.
    dialog->frame.scroll_to(0, dialog->frame.content().h() - 250 + Fl::scrollbar_size());
    ASSERT_TRUE(waitUntil([&] { return windowDrawn(*dialog); }));
    // A negative y puts the first input above the view, so the scroll-into-view step has work to
    // do.
    ASSERT_LT(dialog->dummyInput.y(), 0);
    std::vector<std::string> alerts;
    // Alerts are captured instead of shown. The previous handler is restored before any ASSERT can
    // return early.
    const AlertHandler saved = setAlertHandler([&](const std::string& t) { alerts.push_back(t); });
    const Fl_Button& ok = dialog->okCancel.okButton;
    // Press and release are sent separately because the check runs on the release.
    pressButton(*dialog, ok.x() + ok.w() / 2, ok.y() + ok.h() / 2);
    releaseButton(*dialog);
    setAlertHandler(saved);
    ASSERT_EQ(alerts.size(), 1u) << "the empty fields refused";
    // Focus goes to the required dummy field, which is empty.
    ASSERT_EQ(Fl::focus(), &dialog->dummyInput);
    EXPECT_GE(dialog->dummyInput.x(), 0);
    EXPECT_GE(dialog->dummyInput.y(), 0) << "the field at fault in view";
    dialog->hide();
}

// FLTK widens the whole page to its widest unbreakable line (a <pre> line,
// a table's narrowest layout); then every paragraph needs scrolling sideways.
TEST(DialogHelp, PageWrapsInsideItsView) {
    // Runs for each UI language; the UiLanguage object is built before the dialog, so the dialog's
    // texts are in that language.
    REQUIRE_DISPLAY();
    for (const char* language : {"en", "pl"}) {
        UiLanguage ui(language);
        ProblemDealDialog dialog;
        ASSERT_TRUE(showDrawn(dialog)) << language;
        const Fl_Scrollbar* sideways = nullptr;
        // The horizontal scroll bar is found among the help view's children by its type.
        for (int i = 0; i < dialog.helpView.children(); ++i) {
            auto* bar = dynamic_cast<const Fl_Scrollbar*>(dialog.helpView.child(i));
            if (bar && bar->type() == FL_HORIZONTAL) sideways = bar;
        }
        ASSERT_NE(sideways, nullptr);
        // A hidden sideways bar means no line of the page is wider than the view.
        EXPECT_FALSE(sideways->visible()) << language << ": wider than the view";
        // When the page fits the view, a sideways offset is clamped back to 0.
        dialog.helpView.leftline(100);
        EXPECT_EQ(dialog.helpView.leftline(), 0) << language << ": scrolls sideways";
        dialog.hide();
    }
}

// The help page's two tables lie inside the view, their right column clear
// of the scroll bar: the border lines across a table end at its right border,
// in both languages, at the designed width and with the dialog widened.
TEST(DialogHelp, TablesFitTheView) {
    REQUIRE_DISPLAY();
    // A pixel counts as dark when all three channels are below half intensity.
    auto dark = [](offscreen::Rgb c) { return c.r < 0x80 && c.g < 0x80 && c.b < 0x80; };
    for (const char* language : {"en", "pl"}) {
        UiLanguage ui(language);
        ProblemDealDialog dialog;
        for (const int width : {790, 1100}) {
            // Checked at the designed width and widened to 1100, since a wider view can lay the
            // tables out differently.
            dialog.size(width, dialog.h());
            Fl_Help_View& view = dialog.helpView;
            // A zero scrollbar_size on the view means the global size applies.
            const int scrollbar =
                view.scrollbar_size() ? view.scrollbar_size() : Fl::scrollbar_size();
            // The view draws a down box when it has none of its own.
            const Fl_Boxtype frame = view.box() ? view.box() : FL_DOWN_BOX;
            const int left = Fl::box_dx(frame);
            // The text area ends at the inner box edge, less the vertical scroll bar.
            const int right = view.w() - Fl::box_dx(frame) - scrollbar;  // text area's end
            for (const char* table : {"operations", "commands"}) {
                const std::string name =
                    std::string(language) + " " + std::to_string(width) + " " + table;
                // topline with a name scrolls the page to that anchor, so the table sits at the
                // top of the view.
                view.topline(table);
                const offscreen::Picture p = offscreen::Picture::of(view);
                // Rows of the table's horizontal border lines, and where they end.
                std::vector<int> lines, ends;
                const int top = Fl::box_dy(frame);
                // Covers the rows inside the box: from its top inset down to the height less the
                // box's vertical insets.
                for (int y = top; y < view.h() - Fl::box_dh(frame) + top; ++y) {
                    int across = 0, last = -1;
                    for (int x = left; x < right; ++x)
                        if (dark(p.at(x, y))) ++across, last = x;
                    // A row counts as a border line only if at least half the text area is dark.
                    // For a 340-pixel area that is 170 dark pixels, which text rows do not reach.
                    if (across < (right - left) / 2) continue;  // not a border line
                    lines.push_back(y);
                    ends.push_back(last);
                }
                ASSERT_GE(lines.size(), 4u) << name << ": the table's rows";
                // They end at the table's right border, a vertical line in view.
                std::nth_element(ends.begin(), ends.begin() + ends.size() / 2, ends.end());
                const int edge = ends[ends.size() / 2];
                int down = 0;
                // Counts dark pixels down that column between the first and last border line.
                for (int y = lines.front(); y <= lines.back(); ++y) down += dark(p.at(edge, y));

                // At least 70% dark means a vertical border stands at the edge, and since edge is
                // below right, it lies left of the scroll bar.
                EXPECT_GE(down, (lines.back() - lines.front()) * 7 / 10)
                    << name << ": no right border left of the scroll bar (lines end at " << edge
                    << ", the text area at " << right << ")";
            }
        }
    }
}

// Room that FLTK gives a label left of its field: from the pane's edge to 3
// pixels before the field; a few pixels stay free at the window's edge.
int labelRoom(const Fl_Widget& field) {
    // Both margins are 3 pixels, so a field at x = 216 leaves 210 pixels for its label.
    constexpr int gapBeforeField = 3, edgeMargin = 3;
    return field.x() - gapBeforeField - edgeMargin;
}

// Room for the selected item, as Fl_Choice lays it out: inside its down box,
// left of the arrow button (at most 20 pixels wide), within the item's own
// 3-pixel margins.
int itemRoom(const Fl_Choice& choice) {
    // For instance, with a box inset of 2 and a 25-high choice the arrow is min(20, 21) = 20, and
    // an 86-wide choice leaves 86 - 4 - 20 - 6 = 56.
    constexpr int widestArrow = 20, itemMargin = 3;
    const int dx = Fl::box_dx(FL_DOWN_BOX), dy = Fl::box_dy(FL_DOWN_BOX);
    const int arrow = std::min(widestArrow, choice.h() - 2 * dy);
    return choice.w() - 2 * dx - arrow - 2 * itemMargin;
}

int measuredWidth(const std::string& markup, Fl_Font font, Fl_Fontsize size) {
    // fl_measure uses the current font, so it is set first to the font the text is drawn with.
    fl_font(font, size);
    int w = 0, h = 0;
    // Markup is stripped before measuring. A width of 0 measures without wrapping, and the last
    // argument 0 keeps '@' from being read as a symbol.
    fl_measure(plainText(markup).c_str(), w, h, 0);
    return w;
}

// Every label fits the 210-pixel label column and every translated choice
// item its box, measured by FLTK in the font each is drawn with.
TEST(DialogText, LabelsAndChoiceItemsFitTheirRoom) {
    REQUIRE_DISPLAY();
    for (const char* language : {"en", "pl"}) {
        UiLanguage ui(language);
        ProblemDealDialog d;
        for (const Fl_Widget* field : std::initializer_list<const Fl_Widget*>{
                 &d.dummyInput, &d.leftOpponentInput, &d.rightOpponentInput, &d.declarerInput,
                 &d.unknownInput, &d.levelChoice, &d.leaderChoice, &d.tricksChoice,
                 &d.solverChoice, &d.estimatorChoice, &d.constraintsEditor}) {
            // The label is copied into a std::string before passing it on.
            const std::string label = field->label();
            EXPECT_LE(measuredWidth(label, field->labelfont(), field->labelsize()),
                      labelRoom(*field))
                << language << ": " << plainText(label);
        }
        // Only these two choices' items are measured; they are the ones whose items are
        // translated.
        for (const Fl_Choice* choice : {&d.vulnerabilityChoice, &d.leaderChoice}) {
            for (const std::string& item : itemTexts(*choice))
                EXPECT_LE(measuredWidth(item, choice->textfont(), choice->textsize()),
                          itemRoom(*choice))
                    << language << ": " << plainText(item);
        }
    }
}

TEST_F(DialogTest, ShowsTheDefaultProblem) {
    // The default problem, with the left defender on lead and nothing played.
    SingleDummyProblem p = fixtures::defaultProblem();
    dialog->setProblem(p);
    EXPECT_STREQ(dialog->dummyInput.value(), "98765.AK2.A98.AQ");
    EXPECT_STREQ(dialog->declarerInput.value(), "AKQJT.Q43.KJT.32");
    EXPECT_STREQ(dialog->leftOpponentInput.value(), "");
    EXPECT_STREQ(dialog->rightOpponentInput.value(), "");
    EXPECT_STREQ(dialog->unknownInput.value(), "");  // deducible
    EXPECT_EQ(selectedText(dialog->levelChoice), "1");
    EXPECT_EQ(selectedText(dialog->strainChoice), "NT");
    EXPECT_EQ(selectedText(dialog->doublingChoice), "");
    EXPECT_EQ(selectedText(dialog->vulnerabilityChoice), "non-vul");
    EXPECT_EQ(selectedText(dialog->leaderChoice), "left defender");
    EXPECT_EQ(selectedText(dialog->tricksChoice), "0");
}

TEST_F(DialogTest, ShowsAPlayedProblemFromItsStart) {
    SingleDummyProblem p(hand("AK.32.-.-"), hand("Q..2.3"), hand("JT9.K.A.-"));
    p.hands[kestrin::West] = hand("-.Q.-.-");  // a known card of the left opponent
    p.setFirstLeader(2);           // declarer
    // Level is zero-based, so 3 shows as "4". Trump 1 is the second strain item, diamonds; doubled
    // 2 shows "xx".
    p.level = 3;
    p.trump = 1;
    p.doubled = 2;
    p.vulnerable = true;
    p.tricksTaken = 9;
    // Plays the spade ace; the check below shows that setProblem takes the cards back.
    fixtures::play(p, {"SA"});
    dialog->setProblem(p);
    EXPECT_TRUE(p.played.empty()) << "setProblem undoes the play of its argument";
    // The constructor's first hand fills the declarer field and the second fills dummy. A void
    // written "-" comes back as an empty suit.
    EXPECT_STREQ(dialog->dummyInput.value(), "Q..2.3");
    EXPECT_STREQ(dialog->declarerInput.value(), "AK.32..");
    EXPECT_STREQ(dialog->leftOpponentInput.value(), ".Q..");
    // The third constructor hand shows in the unknown field.
    EXPECT_STREQ(dialog->unknownInput.value(), "JT9.K.A.");
    EXPECT_EQ(selectedText(dialog->levelChoice), "4");
    EXPECT_EQ(plainText(selectedText(dialog->strainChoice)), "\u2666");
    EXPECT_EQ(selectedText(dialog->doublingChoice), "xx");
    EXPECT_EQ(selectedText(dialog->vulnerabilityChoice), "vul");
    EXPECT_EQ(selectedText(dialog->leaderChoice), "declarer");
    EXPECT_EQ(selectedText(dialog->tricksChoice), "9");
}

TEST_F(DialogTest, RestoresEstimatorAndConstraintFromTheFactory) {
    struct Case {
        const char* name;
        std::shared_ptr<CardsDealer::Factory> factory;
        const char* estimator;
        const char* script;
    };
    const char* script = "\n  return W:hcp() > 10  \n\n";
    const Case cases[] = {
        {"plain", std::make_shared<CardsDealer::SimpleFactory<SimpleW1Dealer>>(), "none", ""},
        {"fast", std::make_shared<CardsDealer::WeightFactory<WFromHistoryDealer>>(52), "fast", ""},
        {"accurate", std::make_shared<CardsDealer::WeightFactory<WFromHistoryDealer>>(-1),
         "accurate", ""},
        {"very accurate", std::make_shared<CardsDealer::WeightFactory<WFromHistoryDealer>>(0),
         "very accurate", ""},
        {"odd quick count", std::make_shared<CardsDealer::WeightFactory<WFromHistoryDealer>>(7),
         "none", ""},
        {"lua", std::make_shared<LuaCardsDealer::Factory>(script), "none", script},
        {"lua history", std::make_shared<LuaCardsWFromHistoryDealer::Factory>(script, 0),
         "very accurate", script},
        {"null", nullptr, "none", ""},
    };
    for (const Case& c : cases) {
        ProblemDealDialog fresh;
        // Set after construction: the solver shown after setDealerFactory follows this static.
        // Index 7 is "DualSwap win-lose" in the list above.
        ProblemDealDialog::lastSolverChoice = 7;
        fresh.setDealerFactory(c.factory.get());
        EXPECT_EQ(selectedText(fresh.estimatorChoice), c.estimator) << c.name;
        // The script comes back with its leading and trailing whitespace intact.
        EXPECT_EQ(fresh.constraintsText(), c.script) << c.name << ": the script is kept unchanged";
        EXPECT_EQ(selectedText(fresh.solverChoice), "DualSwap win-lose") << c.name;
    }
}

// Only text made entirely of whitespace counts as no constraint. Any other text is returned as
// written, spaces and blank lines included.
TEST_F(DialogTest, BlankConstraintCountsAsNone) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {" \t\n\r\n  ", ""},
        {"\n\nreturn true\n\n", "\n\nreturn true\n\n"},
        {"  x  ", "  x  "},
    };
    for (const auto& c : cases) {
        dialog->constraintsBuffer.text(c.text);
        EXPECT_EQ(dialog->constraintsText(), c.expected) << '"' << c.text << '"';
    }
}

TEST_F(DialogTest, DealerFactoryFollowsEstimatorAndConstraint) {
    // Estimator "none" with the empty constraint buffer gives the plain simple dealer.
    dialog->estimatorChoice.value(0);
    EXPECT_NE(dynamic_cast<CardsDealer::SimpleFactory<SimpleW1Dealer>*>(
                  dialog->createDealerFactory().get()),
              nullptr);
    // quickCards expected for estimator indices 1 to 3, in the same mapping as the table in the
    // restore test.
    const signed char quick[] = {52, -1, 0};
    for (int i = 1; i <= 3; ++i) {
        dialog->estimatorChoice.value(i);
        dialog->constraintsBuffer.text("");
        auto plain = dialog->createDealerFactory();
        auto* weighted = dynamic_cast<CardsDealer::WeightFactory<WFromHistoryDealer>*>(plain.get());
        ASSERT_NE(weighted, nullptr) << i;
        EXPECT_EQ(weighted->quickCards, quick[i - 1]);
        // With a non-blank constraint the same estimator yields the Lua history factory, which
        // carries both the quick count and the script.
        dialog->constraintsBuffer.text("return true");
        auto lua = dialog->createDealerFactory();
        auto* history = dynamic_cast<LuaCardsWFromHistoryDealer::Factory*>(lua.get());
        ASSERT_NE(history, nullptr) << i;
        EXPECT_EQ(history->quickCards, quick[i - 1]);
        EXPECT_EQ(history->script, "return true");
    }
    // "return true" is still in the buffer, so estimator "none" now gives plain Lua.
    dialog->estimatorChoice.value(0);
    auto lua = dialog->createDealerFactory();
    auto* plainLua = dynamic_cast<LuaCardsDealer::Factory*>(lua.get());
    ASSERT_NE(plainLua, nullptr);
    // The result must not be the history variant either, which is checked by its own cast.
    EXPECT_EQ(dynamic_cast<LuaCardsWFromHistoryDealer::Factory*>(lua.get()), nullptr);
}

}  // namespace
