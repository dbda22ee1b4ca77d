/*
 * Builds the problem dialog: a left pane of card fields, contract menus, solver and estimator
 * menus and a constraint editor, with the constraint language's help page beside it. The
 * constructor lays out the widgets and fills the menus. Item order in each menu is the index that
 * showProblem writes and validation reads back. Solver items wrap their creators, so each solver
 * gets a dealer factory made from the estimator and constraint selected when it is created.
 * lastSolverChoice carries the solver selection from one dialog to the next.
 */
#include "gui/problem_dialog.h"

#include <libintl.h>

#include <cctype>
#include <cstdlib>

#include "analysis/lua_dealers.h"
#include "gui/label_markup.h"
#include "gui/markup_menu.h"
#include "gui/markup_tooltip.h"
#include "gui/panekit/edit_menus.h"
#include "gui/solver_choices.h"
#include "gui/strain_markup.h"
#include "kestrin/hand_notation.h"

namespace {

constexpr int windowWidth = 790;
constexpr int windowHeight = 414;
// The left pane's width; the help view takes the rest, 790 - 430 = 360 pixels.
constexpr int paneWidth = 430;
constexpr int fieldX = 210;
constexpr int fieldWidth = 215;
constexpr int rowHeight = 22;
// The four contract menus share one field row: three items of 43 plus vulnerability at 86 give
// 215, which is fieldWidth.
constexpr int contractItemWidth = 43;

// Row r of the field column: 5 pixels from the top, 27 apart.
constexpr int rowY(int r) { return 5 + 27 * r; }

// Levels are shown as "1" to "7", but problem.level holds the item index 0 to 6, both in
// showProblem and in validate.
constexpr int levels = 7;
constexpr int tricksChoices = 13;  // 0 to 12 tricks already taken
// The fifth strain item, NT, which is selected when the dialog opens.
constexpr int noTrumpIndex = 4;

// Tooltips in the markup that setMarkupTooltip reads. They differ only in the required mark and in
// the note on deducing the unknown cards.
const char* const requiredTooltip =
    "@b;(required)@n; Cards distribiution (13 cards or less) in format:@f;@C654;\n"
    "<spades>.<hearts>.<diamonds>.<clubs>\n@n;\nfor example:@f;@C654;\nQ4.AK.AKQJ4.K965@n;";
const char* const plainTooltip =
    "Cards distribiution (13 cards or less) in format:@f;@C654;\n"
    "<spades>.<hearts>.<diamonds>.<clubs>\n@n;\nfor example:@f;@C654;\nQ4.AK.AKQJ4.K965@n;";
const char* const deducibleTooltip =
    "Cards distribiution (13 cards or less) in format:@f;@C654;\n"
    "<spades>.<hearts>.<diamonds>.<clubs>\n@n;\nfor example:@f;@C654;\nQ4.AK.AKQJ4.K965@n;"
    "\n\nCan be auto-deduced when both, dummy and declarer have 13 cards each.";

// count decimal numbers from first up.
std::vector<std::string> numbers(int first, int count) {
    std::vector<std::string> texts;
    // For example, numbers(0, 13) gives "0" to "12", the items of the tricks menu.
    for (int n = first; n < first + count; ++n) texts.push_back(std::to_string(n));
    return texts;
}

std::string handText(kestrin::CardSet hand) {
    // An empty set leaves the field empty, and parseHand reads an empty field back as the empty
    // set.
    return hand == 0 ? std::string() : kestrin::cardSetText(hand, false);
}

}  // namespace

// Static so that it survives between dialogs: createSolver writes it, and setDealerFactory selects
// it.
int ProblemDealDialog::lastSolverChoice = 0;

// Member order decides the parenting of the widgets. Each widget built after leftPane joins it
// until leftPane.end() below. okCancel is built last, so it also ends up inside the pane.
ProblemDealDialog::ProblemDealDialog()
    : Fl_Window(windowWidth, windowHeight, gettext("Problem details:")),
      frame(*this, {windowWidth, windowHeight}),
      leftPane(0, 0, paneWidth, windowHeight),
      dummyInput(fieldX, rowY(0), fieldWidth, rowHeight, gettext("Dummy cards@CF00;*@n;:")),
      leftOpponentInput(fieldX, rowY(1), fieldWidth, rowHeight,
                        gettext("Known left oponent cards:")),
      rightOpponentInput(fieldX, rowY(2), fieldWidth, rowHeight,
                         gettext("Known right oponent cards:")),
      declarerInput(fieldX, rowY(3), fieldWidth, rowHeight, gettext("Declarer cards@CF00;*@n;:")),
      unknownInput(fieldX, rowY(4), fieldWidth, rowHeight, gettext("Unkown cards left:")),
      levelChoice(fieldX, rowY(5), contractItemWidth, rowHeight, gettext("Contract@CF00;*@n;:")),
      strainChoice(fieldX + contractItemWidth, rowY(5), contractItemWidth, rowHeight),
      doublingChoice(fieldX + 2 * contractItemWidth, rowY(5), contractItemWidth, rowHeight),
      vulnerabilityChoice(fieldX + 3 * contractItemWidth, rowY(5), 2 * contractItemWidth,
                          rowHeight),
      leaderChoice(fieldX, rowY(6), fieldWidth, rowHeight, gettext("Leader hand:")),
      tricksChoice(fieldX, rowY(7), fieldWidth, rowHeight, gettext("Tricks already taken:")),
      solverChoice(fieldX, rowY(8), fieldWidth, rowHeight, gettext("Solver:")),
      estimatorChoice(fieldX, rowY(9), fieldWidth, rowHeight, gettext("Probability estimator:")),
      constraintsEditor(105, rowY(10), 320, 110, gettext("Constraints:")),
      helpView(paneWidth, 0, windowWidth - paneWidth, windowHeight),
      okCancel(5, 387, 420, rowHeight),
      problem(kestrin::emptySet, kestrin::emptySet, kestrin::emptySet) {
    // Every member joined leftPane; the help view stands beside it.
    leftPane.remove(helpView);
    // The editor is the pane's only stretching child, so extra height goes to the constraint text.
    leftPane.resizable(constraintsEditor);
    leftPane.end();
    // Added after leftPane.end(), so it lands in the frame's content beside the pane rather than
    // inside it.
    frame.content().add(helpView);
    frame.endContent();
    end();
    resizable(this);  // every part scales with the window

    // With the markup label type, the markup inside these labels is drawn rather than shown as
    // text.
    for (Fl_Widget* labelled : std::initializer_list<Fl_Widget*>{
             &dummyInput, &leftOpponentInput, &rightOpponentInput, &declarerInput, &unknownInput,
             &levelChoice, &leaderChoice, &tricksChoice, &solverChoice, &estimatorChoice,
             &constraintsEditor})
        labelled->labeltype(markupLabelType());
    constraintsEditor.align(FL_ALIGN_LEFT_TOP);  // beside the first line, like the fields above
    constraintsEditor.buffer(&constraintsBuffer);

    for (Fl_Input* input : {&dummyInput, &leftOpponentInput, &rightOpponentInput, &declarerInput,
                            &unknownInput})
        attachInputEditMenu(input);
    attachEditorEditMenu(&constraintsEditor);

    // The menus must be filled before setProblem or setDealerFactory select items in them.
    fillChoices();

    setMarkupTooltip(dummyInput, requiredTooltip);
    setMarkupTooltip(declarerInput, requiredTooltip);
    setMarkupTooltip(leftOpponentInput, plainTooltip);
    setMarkupTooltip(rightOpponentInput, plainTooltip);
    setMarkupTooltip(unknownInput, deducibleTooltip);

    // Passed through gettext, so the page comes from the catalogue like the other texts.
    helpView.value(gettext(constraintsHelpText));

    // Both callbacks get the dialog as their data. OK ends the modal loop only after validate
    // succeeds.
    okCancel.okButton.callback(okCallback, this);
    okCancel.cancelButton.callback(cancelCallback, this);
}

ProblemDealDialog::~ProblemDealDialog() = default;

void ProblemDealDialog::show() {
    frame.fitWorkArea();
    Fl_Window::show();
}

// Factories are pushed in the same order as their menu items, so a menu index picks its factory
// through at().
void ProblemDealDialog::fillChoices() {
    std::vector<std::string> estimatorTexts;
    for (const EstimatorChoice& choice : estimatorChoices) {
        estimatorTexts.push_back(choice.text);
        estimatorFactories.emplace_back(choice.create);
    }
    setMarkupItems(estimatorChoice, estimatorTexts);
    estimatorChoice.value(0);  // refilled menus select nothing; start at the first item

    std::vector<std::string> solverTexts;
    for (const SolverChoice& choice : solverChoices) {
        solverTexts.push_back(choice.text);
        // create is copied out of the loop element, so the lambda holds only its own copy.
        auto create = choice.create;
        // createDealerFactory runs only when the solver is created, so it uses the estimator and
        // constraint selected at that moment. The captured this requires the dialog to be alive
        // then.
        solverFactories.emplace_back([this, create](SingleDummyProblem& newProblem) {
            return create(newProblem, createDealerFactory(), estimatorThreadCount());
        });
    }
    setMarkupItems(solverChoice, solverTexts);
    solverChoice.value(0);

    setMarkupItems(levelChoice, numbers(1, levels));
    levelChoice.value(0);

    strainChoice.textfont(FL_HELVETICA);
    // The four suits at indexes 0 to 3, then NT at 4; the index is stored directly as
    // problem.trump.
    setMarkupItems(strainChoice, {strainMarkup[0], strainMarkup[1], strainMarkup[2],
                                  strainMarkup[3], gettext("NT")});
    strainChoice.value(noTrumpIndex);

    // Index 0 is undoubled, 1 doubled and 2 redoubled, matching problem.doubled.
    setMarkupItems(doublingChoice, {"", "x", "xx"});
    doublingChoice.value(0);

    setMarkupItems(vulnerabilityChoice, {gettext("non-vul"), gettext("vul")});
    vulnerabilityChoice.value(0);

    // validate maps item i to seat (i + 3) % 4, and showProblem maps seat s back to (s + 1) % 4.
    // For example, item 0 becomes seat 3, and seat 3 shows as item 0.
    setMarkupItems(leaderChoice, {gettext("left defender"), gettext("dummy"),
                                  gettext("right defender"), gettext("declarer")});
    leaderChoice.value(0);

    setMarkupItems(tricksChoice, numbers(0, tricksChoices));
    tricksChoice.value(0);
}

void ProblemDealDialog::setProblem(SingleDummyProblem& p) {
    // undoAll changes p itself, which is why the caller passes a copy.
    p.undoAll();
    showProblem(p);
}

void ProblemDealDialog::showProblem(const SingleDummyProblem& p) {
    dummyInput.value(handText(p.hands[dummySeat]).c_str());
    leftOpponentInput.value(handText(p.hands[kestrin::West]).c_str());
    rightOpponentInput.value(handText(p.hands[kestrin::East]).c_str());
    declarerInput.value(handText(p.hands[declarerSeat]).c_str());
    // When dummy and declarer both hold 13 cards, the unknown field is left as it is, because
    // validate deduces the unknown cards from an empty field.
    const bool deducible = kestrin::cardCount(p.hands[dummySeat]) == kestrin::handSize &&
                           kestrin::cardCount(p.hands[declarerSeat]) == kestrin::handSize;
    if (!deducible) unknownInput.value(handText(p.currentUnknown()).c_str());

    levelChoice.value(p.level);
    strainChoice.value(p.trump);
    doublingChoice.value(p.doubled);
    vulnerabilityChoice.value(p.vulnerable ? 1 : 0);
    tricksChoice.value(p.tricksTaken);
    // The seat to play next: the last leader moved on by the cards played in this trick. For
    // example, leader 2 with 3 cards played gives seat 1.
    const int seatOnPlay = (p.leaders.back() + static_cast<int>(p.played.size())) % 4;
    leaderChoice.value((seatOnPlay + 1) % 4);
}

void ProblemDealDialog::setDealerFactory(CardsDealer::Factory* factory) {
    // Selected before the null check, so even without a factory the remembered solver comes back.
    solverChoice.value(lastSolverChoice);
    if (!factory) return;
    // Only Lua factories carry a constraint script. The weighted Lua factory, which also carries
    // quickCards, is looked for only after the Lua cast succeeds.
    if (auto* lua = dynamic_cast<LuaCardsDealer::Factory*>(factory)) {
        constraintsBuffer.text(lua->script.c_str());
        if (auto* weighted = dynamic_cast<LuaCardsWFromHistoryDealer::Factory*>(factory))
            selectEstimator(weighted->quickCards);
    } else if (auto* weighted =
                   dynamic_cast<CardsDealer::WeightFactory<WFromHistoryDealer>*>(factory)) {
        selectEstimator(weighted->quickCards);
    }
}

void ProblemDealDialog::selectEstimator(signed char quickCards) {
    switch (quickCards) {
        case fastQuickCards: estimatorChoice.value(fastEstimator); break;
        case accurateQuickCards: estimatorChoice.value(accurateEstimator); break;
        case veryAccurateQuickCards: estimatorChoice.value(veryAccurateEstimator); break;
        default: break;
    }
}

std::string ProblemDealDialog::constraintsText() const {
    // text() hands back a malloc'd copy, so it is freed once it has been copied into the string.
    char* raw = constraintsBuffer.text();
    std::string text(raw ? raw : "");
    std::free(raw);
    // The bytes are read as unsigned char so that isspace gets a valid value for UTF-8 bytes. For
    // example, "  \n" gives "".
    for (unsigned char c : text)
        if (!std::isspace(c)) return text;
    return std::string();
}
