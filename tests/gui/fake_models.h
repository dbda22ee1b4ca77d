/*
 * Hand-made models that report whatever their public fields hold, so a test sets fields and then
 * drives or draws a view. FakeCardsModel records each click with the source widget's hand, row and
 * index. Its listener count is read from the base class's listener container.
 */
#pragma once
// Small hand-made models for the view tests.
#include <functional>
#include <string>
#include <vector>

#include "gui/cards_model.h"
#include "gui/cards_widget.h"
#include "gui/text_model.h"
#include "gui/trick_model.h"

// Every hand has the same rows; a card is "row:index".
class FakeCardsModel : public CardsModelWithCallback {
public:
    explicit FakeCardsModel(std::vector<int> rows) : rows(std::move(rows)) {}

    int rowCount(int) const override { return int(rows.size()); }
    RowCaption rowCaption(int, int row) const override {
        return RowCaption(row % 2 ? "@CF00;@symbolsafefont;\u2665@n;" : "@symbolsafefont;\u2660@n;",
                          row % 2 ? 88 : 56);
    }
    int cardsInRow(int, int row) const override { return rows[row]; }
    CardView cardView(int, int row, int index) const override {
        return CardView(std::to_string(row) + ":" + std::to_string(index), "",
                        hidden, playable(row, index), best);
    }
    void cardClicked(CardsWidget* source, int row, int index) override {
        clicks.push_back({source->hand(), row, index});
    }
    int listenerCount() const { return int(listeners.size()); }

    struct Click {
        int hand, row, index;
        bool operator==(const Click& o) const {
            return hand == o.hand && row == o.row && index == o.index;
        }
    };
    std::vector<int> rows;
    // Every card is playable by default. Tests replace this with a lambda to mark some cards as
    // unplayable.
    std::function<bool(int, int)> playable = [](int, int) { return true; };
    bool hidden = false;
    bool best = false;
    std::vector<Click> clicks;
};

class FakeTrickModel : public TrickModel {
public:
    bool hasCard(int position) const override { return present[position]; }
    CardView cardView(int position) const override {
        // Only the card at position winner is shown as best. The default of -1 matches no
        // position.
        return CardView("A", "", false, false, position == winner);
    }
    bool present[4] = {false, false, false, false};
    int winner = -1;
};

class FakeTextModel : public TextModel {
public:
    std::string text() const override { return value; }
    std::string value;
};
