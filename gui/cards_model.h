#pragma once
// Models of hands shown as rows of cards, and their observers.
#include <set>

#include "gui/card_view.h"

class CardsWidget;

class CardsModelListener {
public:
    virtual void cardsChanged() = 0;
    virtual ~CardsModelListener() = default;
};

// One or more hands, each shown as rows of cards.
class CardsModel {
public:
    virtual int rowCount(int hand) const = 0;
    virtual RowCaption rowCaption(int hand, int row) const = 0;
    virtual int cardsInRow(int hand, int row) const = 0;
    virtual CardView cardView(int hand, int row, int index) const = 0;
    // Frees the listener set without telling the listeners.
    virtual ~CardsModel() = default;

    void addListener(CardsModelListener* listener) { listeners.insert(listener); }
    void removeListener(CardsModelListener* listener) { listeners.erase(listener); }
    // Tells a snapshot of the listeners, so one may leave while being told;
    // a listener that left before its turn is skipped.
    void notifyListeners() {
        const std::set<CardsModelListener*> snapshot(listeners);
        for (CardsModelListener* l : snapshot)
            if (listeners.count(l)) l->cardsChanged();
    }

protected:
    std::set<CardsModelListener*> listeners;
};

// A cards model that is told when the user clicks a card.
class CardsModelWithCallback : public CardsModel {
public:
    // source is the widget clicked; the model asks it which hand it shows.
    virtual void cardClicked(CardsWidget* source, int row, int index) = 0;
};
