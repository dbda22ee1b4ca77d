/*
 * Adapts an optional SingleDummyProblem and SingleDummySolver to three kinds of view: the four
 * hands as card rows, the trick in progress, and a summary text. A card click or an undo changes
 * the problem, resets the solver and runs calculate(). calculate() spends CPU time under a wait
 * cursor, tells the views in the order hands, trick, summary, and alerts any error only after the
 * cursor is gone. The problem is read on every query, so the views show whatever state it has when
 * they repaint.
 */
#include "gui/single_dummy_problem_model.h"

#include <FL/Fl.H>
#include <libintl.h>

#include <boost/format.hpp>

#include "analysis/lua_dealers.h"
#include "gui/cards_widget.h"
#include "gui/panekit/message_boxes.h"
#include "gui/panekit/wait_cursor.h"
#include "gui/strain_markup.h"
#include "kestrin/suit_tables.h"
#include "kestrin/trick.h"
#include "scripting/script_time_limit.h"

namespace {

constexpr int redCaption = 88;    // FL_RED
constexpr int blackCaption = 56;  // FL_BLACK
constexpr int rowsPerHand = 4;
constexpr unsigned oneSecond = 1000;
constexpr unsigned fiveSeconds = 5000;

// %1% the seconds of the limit.
const char* const dealTooSlowMessage =
    "Drawing one deal took the constraints function more than %1% seconds of CPU time, "
    "and the calculation was stopped: the constraints function is too slow, "
    "or it may never return.";

// Suit indices follow strainMarkup: 0 clubs, 1 diamonds, 2 hearts, 3 spades, so 1 and 2 are the
// red suits.
bool isRedSuit(int suit) { return suit == 1 || suit == 2; }

// Seat that leads the trick shown: the trick in progress, or the one just
// completed (whose winner already leads the next).
int shownTrickLeader(const SingleDummyProblem& p) {
    // While a trick is open (played not a multiple of 4), or too few leaders are recorded, the
    // last leader is the one shown. After a completed trick, the last leader is the winner who
    // leads next, so the second last led the shown trick: with 4 cards played and leaders {0, 2},
    // seat 0.
    const std::size_t leaders = p.leaders.size();
    if (p.played.size() % 4 != 0 || leaders < 2) return p.leaders.back();
    return p.leaders[leaders - 2];
}

}  // namespace

SingleDummyProblemModel::SingleDummyProblemModel(SingleDummyProblem* problem,
                                                 SingleDummySolver* solver)
    : problem(problem), solver(solver) {}

// Without a problem no hand has rows; otherwise every hand has one row per suit.
int SingleDummyProblemModel::rowCount(int) const { return problem ? rowsPerHand : 0; }

RowCaption SingleDummyProblemModel::rowCaption(int, int row) const {
    const int suit = rowSuit(row);
    return RowCaption(strainMarkup[suit], isRedSuit(suit) ? redCaption : blackCaption);
}

std::uint16_t SingleDummyProblemModel::rowCards(int hand, int row) const {
    const int suit = rowSuit(row);
    std::uint16_t cards = kestrin::suitOf(problem->hands[hand], suit);
    // Odd seats (1 right, 2 left) are the hidden defenders. Only the one on play, in a suit he may
    // play, also shows the unknown cards he could hold, so that they can be clicked.
    const bool hidden = hand % 2 == 1;
    if (hidden && hand == problem->seatOnPlay() && problem->canPlaySuit(suit))
        cards |= kestrin::suitOf(problem->possibleCards(hand), suit);
    return cards;
}

int SingleDummyProblemModel::cardsInRow(int hand, int row) const {
    // The table is indexed by the row's 16-bit card mask.
    return kestrin::suitCountTable[rowCards(hand, row)];
}

std::uint32_t SingleDummyProblemModel::cardAt(int hand, int row, int index) const {
    std::uint16_t cards = rowCards(hand, row);
    // Strips the highest card index times and returns the next highest: for A K 5 and index 1, A
    // is removed and K is returned.
    for (int i = 0; i < index && cards; ++i) cards &= ~kestrin::highestRank(cards);
    return kestrin::packCard(rowSuit(row), kestrin::highestRank(cards));
}

CardView SingleDummyProblemModel::cardView(int hand, int row, int index) const {
    const std::uint32_t card = cardAt(hand, row, index);
    // A card is marked best only when it is also playable and a solver exists.
    const bool playable = hand == problem->seatOnPlay() && problem->canPlaySuit(rowSuit(row));
    return CardView(kestrin::rankText(kestrin::unpackCard(card).rank),
                    solver ? solver->cardValueText(card) : std::string(), false, playable,
                    playable && solver && solver->isBest(card));
}

void SingleDummyProblemModel::cardClicked(CardsWidget* source, int row, int index) {
    if (!problem) return;
    // The click goes straight to playCard; moreCalculation then notifies every view, so no
    // separate redraw is needed.
    problem->playCard(cardAt(source->hand(), row, index));
    if (solver) solver->reset();
    moreCalculation();
}

int SingleDummyProblemModel::cardsInCurrentTrick() const {
    const int n = int(problem->played.size());
    // Counts from 1 to 4 once any card is played, so a just-completed trick still shows all four
    // cards. For n = 4, (3 & ~3) = 0 gives 4; for n = 5, (4 & ~3) = 4 gives 1; for n = 0 the
    // result is 0.
    return n == 0 ? 0 : n - ((n - 1) & ~3);
}

bool SingleDummyProblemModel::hasCard(int position) const {
    if (!problem) return false;
    // A position has a card if its clockwise offset from the leader is below the card count. With
    // a full trick every offset passes, so the last leader serves even after completion.
    return ((position - problem->leaders.back()) & 3) < cardsInCurrentTrick();
}

CardView SingleDummyProblemModel::cardView(int position) const {
    const int n = int(problem->played.size());
    // Start of the shown trick plus the position's offset from its leader: for n = 6, leader 2 and
    // position 3, index 4 + 1 = 5.
    const int index = ((n - 1) & ~3) + ((position - shownTrickLeader(*problem)) & 3);
    const kestrin::Card card = problem->played[index];
    kestrin::Trick trick{};
    // Rebuilds the last trick of the history under the trump to mark the card currently winning
    // it.
    trick.lastOfHistory(problem->played, problem->trump);
    const bool winning = card.suit == trick.winningSuit && card.rank == trick.best;
    std::string text = isRedSuit(card.suit) ? "@CF00;" : "@C000;";
    text += strainMarkup[card.suit];
    text += "@n;";
    return CardView(kestrin::rankText(card.rank), text, false, false, winning);
}

std::string SingleDummyProblemModel::text() const {
    if (!problem) return std::string();
    const SingleDummyProblem& p = *problem;
    // Each value below is set off by a colour markup and closed by @n;; only the labels go through
    // gettext.
    std::string s = gettext("Contract:");
    s += " @Cffe7ba;";
    // The level is stored one below the contract's number.
    s += std::to_string(p.level + 1);
    if (p.trump == 4) {
        s += gettext("NT");
    } else {
        s += "@C000;";
        s += strainMarkup[p.trump];
    }
    s += "@n;@Cffe7ba;";
    // doubled 1 gives x, 2 gives xx, anything else nothing.
    s += p.doubled == 1 ? "x" : p.doubled == 2 ? "xx" : "";
    s += ' ';
    s += p.vulnerable ? gettext("vul") : gettext("non-vul");
    s += "@n;\n";
    s += gettext("Tricks taken, needed/left:");
    s += " @Cffe7ba;";
    s += std::to_string(p.tricksTaken);
    s += "@n;, @Cffe7ba;";
    s += std::to_string(p.tricksNeeded());
    s += "@n;/@Cffe7ba;";
    // Tricks left is the cards still in the four hands divided by four, rounded up: 52 cards give
    // 13, 50 give (50 + 3) / 4 = 13.
    s += std::to_string((kestrin::cardCount(p.cardsInPlay()) + 3) / 4);
    s += "@n;\n\n";
    s += gettext("Solver:");
    s += " @Cffe7ba;";
    if (solver) s += solver->fullName();
    s += "\n";
    s += gettext("Probability estimator:");
    s += ' ';
    s += estimatorName(solver ? solver->factory.get() : nullptr);
    s += "\n";
    if (solver) s += solver->samplesText();
    return s;
}

void SingleDummyProblemModel::notifyViews() {
    notifyListeners();
    // The trick and text signals are emitted with the base views so that each listener gets the
    // type it connected with.
    TrickModel::changed.emit(static_cast<TrickModel*>(this));
    TextModel::changed.emit(static_cast<TextModel&>(*this));
}

// The event pass may run callbacks that replace the estimator, so it is read
// only afterwards. Whatever stops the calculation (a constraint past its
// limits, one that does not compile in a dealer's state, memory running
// out) ends it with what it has credited so far; the user is told once the
// window is no longer busy. So is a constraint that failed on every try.
void SingleDummyProblemModel::calculate(unsigned milliseconds) {
    std::string message;
    {
        // The wait cursor's scope closes before the alert, so the message box appears with the
        // normal cursor.
        WaitCursor busy;
        // Processes pending events first, so the window shows the change before the CPU time is
        // spent.
        Fl::check();
        SingleDummySolver* current = solver;
        try {
            if (current) current->calculateFor(milliseconds);
        } catch (const ScriptTimeout& timeout) {
            message = (boost::format(gettext(dealTooSlowMessage)) % timeout.seconds()).str();
        } catch (const std::exception& error) {
            message = error.what();
        } catch (...) {
            message = "unexpected error";
        }
        auto* constrained =
            current ? dynamic_cast<LuaCardsDealer::Factory*>(current->factory.get()) : nullptr;
        // The dealer's errors are fetched even when an exception already set the message; the
        // exception's message takes precedence.
        const std::string errorsOnly = constrained ? constrained->takeErrorsOnly() : std::string();
        if (message.empty()) message = errorsOnly;
        // Views are told inside the busy scope, after a stopped calculation too, so they show
        // whatever was credited.
        notifyViews();
    }
    if (!message.empty()) alertText(message);
}

void SingleDummyProblemModel::moreCalculation() { calculate(oneSecond); }

void SingleDummyProblemModel::muchMoreCalculation() { calculate(fiveSeconds); }

void SingleDummyProblemModel::afterUndo(bool takenBack) {
    // When nothing was taken back, the solver keeps its state and no view is told.
    if (!takenBack) return;
    if (solver) solver->reset();
    moreCalculation();
}

// Without a problem nothing is taken back.
void SingleDummyProblemModel::undoCard() { afterUndo(problem && problem->undoCard()); }

void SingleDummyProblemModel::undoTrick() { afterUndo(problem && problem->undoTrick()); }

void SingleDummyProblemModel::undoAll() { afterUndo(problem && problem->undoAll()); }

namespace {

// The values match fastQuickCards, accurateQuickCards and veryAccurateQuickCards; any other value
// reads as none.
const char* quickCardsName(std::int8_t quickCards) {
    switch (quickCards) {
        case 0: return "very accurate";
        case 52: return "fast";
        case -1: return "accurate";
        default: return "none";
    }
}

}  // namespace

const char* estimatorName(const CardsDealer::Factory* factory) {
    if (!factory) return "none";
    // The Lua-constrained weighted factory is checked first; both weighted kinds report their
    // quickCards.
    if (auto* lua = dynamic_cast<const LuaCardsWFromHistoryDealer::Factory*>(factory))
        return quickCardsName(lua->quickCards);
    if (auto* weighted = dynamic_cast<const CardsDealer::WeightFactory<WFromHistoryDealer>*>(factory))
        return quickCardsName(weighted->quickCards);
    return "none";  // the plain factories, with or without a constraint
}
