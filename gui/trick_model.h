#pragma once
// Model of the trick in progress: positions 0 top, 1 right, 2 bottom, 3 left.
#include "gui/card_view.h"
#include "gui/tinyslot/tinyslot.h"

class TrickModel {
public:
    virtual bool hasCard(int position) const = 0;
    // Defined only where hasCard is true.
    virtual CardView cardView(int position) const = 0;
    virtual ~TrickModel() = default;

    tinyslot::signal<TrickModel*> changed;
};
