#pragma once
// Adapts the current problem and estimator to the hand, trick and summary
// views, and turns clicks and buttons into play, undo and calculation.
#include <cstdint>
#include <string>

#include "analysis/cards_dealer.h"
#include "analysis/single_dummy_problem.h"
#include "analysis/single_dummy_solver.h"
#include "gui/cards_model.h"
#include "gui/text_model.h"
#include "gui/trick_model.h"

class SingleDummyProblemModel : public CardsModelWithCallback, public TrickModel, public TextModel {
public:
    // Neither pointer is owned; either may be null.
    SingleDummyProblemModel(SingleDummyProblem* problem, SingleDummySolver* solver);

    // Hands are seats: 0 dummy (top), 1 right, 2 declarer (bottom), 3 left;
    // row r shows suit 3 - r.
    int rowCount(int hand) const override;
    RowCaption rowCaption(int hand, int row) const override;
    int cardsInRow(int hand, int row) const override;
    CardView cardView(int hand, int row, int index) const override;
    // Plays the card (the widget reports playable cards only), resets the
    // estimator and calculates for a second.
    void cardClicked(CardsWidget* source, int row, int index) override;

    bool hasCard(int position) const override;
    CardView cardView(int position) const override;

    // The summary: contract, tricks, solver, probability estimator, samples.
    std::string text() const override;

    static int rowSuit(int row) { return 3 - row; }
    // Known cards of the hand in the row's suit; for the defender on play
    // also the unknown cards he could hold in a suit he may play.
    std::uint16_t rowCards(int hand, int row) const;
    // The index-th highest card of the row, packed as suit | rank bit << 16.
    std::uint32_t cardAt(int hand, int row, int index) const;

    // Tells the hand views, then the trick view, then the summary.
    void notifyViews();
    // Calculation under the wait cursor for 1 or 5 seconds of CPU time.
    void moreCalculation();
    void muchMoreCalculation();
    // When something was taken back: reset the estimator and calculate.
    void undoCard();
    void undoTrick();
    void undoAll();

    SingleDummyProblem* problem;
    SingleDummySolver* solver;

private:
    void calculate(unsigned milliseconds);
    void afterUndo(bool takenBack);
    int cardsInCurrentTrick() const;
};

// "none", "fast", "accurate" or "very accurate": how the factory's dealer
// weighs deals (untranslated).
const char* estimatorName(const CardsDealer::Factory* factory);
