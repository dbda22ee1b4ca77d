#include "gui/main_window.h"

#include "analysis/single_dummy_problem.h"
#include "gui/cards_widget.h"
#include "gui/colours.h"
#include "gui/problem_dialog.h"
#include "gui/single_dummy_problem_model.h"
#include "kestrin/hand_notation.h"

#include <libintl.h>

#include <algorithm>
#include <iterator>

const char* const mainWindowTitle = "Tricklens - 2013/11/08 (beta) - by Vandrell";
const char* const trickCompassLabel = "  N  \nW   E\n  S  ";

namespace {

const char* const defaultDeclarer = "AKQJT.Q43.KJT.32";
const char* const defaultDummy = "98765.AK2.A98.AQ";

SingleDummyProblemModel& modelOf(void* data) { return *static_cast<SingleDummyProblemModel*>(data); }

constexpr int rowsPerHand = 4;
// Dummy and declarer hold a hand; a defender on play shows his known cards
// and every unknown card he may hold, at most the two hidden hands'.
constexpr int defenderShownCards = 2 * kestrin::handSize;

// The summary's widest line (Polish, the longest solver name) at the
// smallest type still easily read, with the insets FLTK keeps from the sides.
constexpr int summaryMinimumWidth = 281;

// Most lines that up to `cards` cards, at most a suit in a row, can take.
int mostLines(int cards, int perLine) {
    int most = 0;
    constexpr int suitCards = kestrin::rankCount;
    for (int a = 0; a <= suitCards; ++a)
        for (int b = 0; b <= suitCards && a + b <= cards; ++b)
            for (int c = 0; c <= suitCards && a + b + c <= cards; ++c) {
                const int d = std::min(suitCards, cards - a - b - c);
                int lines = 0;
                for (int n : {a, b, c, d}) lines += CardsWidget::linesOf(n, perLine);
                most = std::max(most, lines);
            }
    return most;
}

}  // namespace

SingleDummyProblem* newDefaultProblem() {
    kestrin::CardSet declarer = kestrin::emptySet;
    kestrin::CardSet dummy = kestrin::emptySet;
    kestrin::parseCardSet(declarer, defaultDeclarer, kestrin::emptySet, true, false);
    kestrin::parseCardSet(dummy, defaultDummy, kestrin::emptySet, true, false);
    // An empty unknown set: every card in neither hand.
    return new SingleDummyProblem(declarer, dummy, kestrin::emptySet);
}

void moreCalculationCallback(Fl_Widget*, void* model) { modelOf(model).moreCalculation(); }
void muchMoreCalculationCallback(Fl_Widget*, void* model) { modelOf(model).muchMoreCalculation(); }
void undoAllCallback(Fl_Widget*, void* model) { modelOf(model).undoAll(); }
void undoTrickCallback(Fl_Widget*, void* model) { modelOf(model).undoTrick(); }
void undoCardCallback(Fl_Widget*, void* model) { modelOf(model).undoCard(); }

void styleSummary(Fl_Widget& summary) {
    summary.color(colours::tableGreen);
    summary.labelfont(FL_HELVETICA_BOLD);
    summary.labelsize(summaryLabelSize);
    summary.labelcolor(colours::white);
    summary.align(FL_ALIGN_INSIDE | FL_ALIGN_BOTTOM | FL_ALIGN_LEFT | FL_ALIGN_WRAP);
}

// The panel gives the top and bottom hands a third of the window each way,
// the side hands a third of its width and two thirds of its height.
WindowSize mainWindowMinimumSize() {
    const int handHeight = CardsWidget::contentHeightOf(
        rowsPerHand, mostLines(kestrin::handSize, mainCardsPerLine), CardsWidget::defaultCardSize);
    const int sideHeight = CardsWidget::contentHeightOf(
        rowsPerHand, mostLines(defenderShownCards, mainCardsPerLine), CardsWidget::defaultCardSize);
    const int third =
        std::max(CardsWidget::widthFor(mainCardWidth, mainCardsPerLine), summaryMinimumWidth);
    return {3 * third, std::max(3 * handHeight, (3 * sideHeight + 1) / 2)};
}

ButtonBox mainButtonBox(int n, int W, int H) {
    const int third = W / 3;
    const int sixth = H / 6;
    const int bottom = (5 * H) / 6;
    switch (n) {
        case 0: return {0, bottom, third, sixth / 2};
        case 1: return {0, bottom + sixth / 2, third, sixth / 2};
        case 2: return {(2 * W) / 3, bottom, third / 3, sixth};
        case 3: return {(2 * W) / 3 + third / 3, bottom, third / 3, sixth};
        case 4: return {(2 * W) / 3 + (2 * third) / 3, bottom, third / 3, sixth};
        default: return {0, 0, third, sixth};
    }
}

MainTable::MainTable(SingleDummyProblemModel& model)
    : panel(0, 0, mainWindowWidth, mainWindowHeight, &model, &model, trickCompassLabel),
      more(0, 0, 0, 0),
      muchMore(0, 0, 0, 0),
      undoAll(0, 0, 0, 0),
      undoTrick(0, 0, 0, 0),
      undoCard(0, 0, 0, 0),
      setup(0, 0, 0, 0),
      summary((2 * mainWindowWidth) / 3, 0, mainWindowWidth / 3, mainWindowHeight / 6, &model) {
    panel.setCardWidth(mainCardWidth);
    struct {
        Fl_Button& button;
        const char* label;
        Fl_Callback* callback;
    } const buttons[] = {
        {more, "more calculation (1sec)", moreCalculationCallback},
        {muchMore, "much more calculation (5sec)", muchMoreCalculationCallback},
        {undoAll, "|<\nall", undoAllCallback},
        {undoTrick, "<<\ntrick", undoTrickCallback},
        {undoCard, "<\ncard", undoCardCallback},
        {setup, "problem setup", problemSetupCallback},
    };
    for (int n = 0; n < static_cast<int>(std::size(buttons)); ++n) {
        const ButtonBox box = mainButtonBox(n, mainWindowWidth, mainWindowHeight);
        buttons[n].button.resize(box.x, box.y, box.w, box.h);
        buttons[n].button.label(gettext(buttons[n].label));
        buttons[n].button.callback(buttons[n].callback, &model);
    }
    styleSummary(summary);
}
