#pragma once
// The main window's pieces: its title and size, the default problem it opens
// with, and the callbacks of its buttons (each gets the model as data).
#include <FL/Fl_Button.H>
#include <FL/Fl_Widget.H>

#include "gui/cards_widget_panel.h"
#include "gui/minimum_size_scroll.h"
#include "gui/text_widget_with_model.h"

class SingleDummyProblem;
class SingleDummyProblemModel;

constexpr int mainWindowWidth = 900;
constexpr int mainWindowHeight = 600;
extern const char* const mainWindowTitle;
// Compass drawn behind the cards of the current trick; lives for the run.
extern const char* const trickCompassLabel;
constexpr int mainCardWidth = 45;
constexpr Fl_Fontsize summaryLabelSize = 14;
// Budget of the calculation run before the window is shown.
constexpr unsigned startupCalculationMs = 1000;

// The smallest window in which every hand shows all the cards it may hold
// and the summary stays readable: five cards a line, so a 13-card suit takes
// three. Narrower hands would need more lines than the designed height gives.
constexpr int mainCardsPerLine = 5;
WindowSize mainWindowMinimumSize();

// One no trump by South, West to lead, the other 26 cards unknown.
SingleDummyProblem* newDefaultProblem();

void moreCalculationCallback(Fl_Widget*, void* model);
void muchMoreCalculationCallback(Fl_Widget*, void* model);
void undoAllCallback(Fl_Widget*, void* model);
void undoTrickCallback(Fl_Widget*, void* model);
void undoCardCallback(Fl_Widget*, void* model);

// The summary's look: bold white words on the table's green, at the bottom
// left, wrapped.
void styleSummary(Fl_Widget& summary);

// Rectangle of the n-th button (0 to 5, in creation order) in a W x H window:
// the corners that the card panel leaves free.
struct ButtonBox {
    int x, y, w, h;
};
ButtonBox mainButtonBox(int n, int W, int H);

// What the main window shows, made in the current group at its designed
// size over the model: the card panel, the six buttons in the corners and
// the summary. Members go in reverse order, the views before their model.
struct MainTable {
    explicit MainTable(SingleDummyProblemModel& model);

    CardsWidgetPanel panel;
    Fl_Button more, muchMore, undoAll, undoTrick, undoCard, setup;
    TextWidgetWithModel summary;
};
