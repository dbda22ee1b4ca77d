#include "gui/cards_widget_panel.h"

#include "gui/colours.h"

namespace {

constexpr Fl_Fontsize trickLabelSize = 20;

}  // namespace

// The members are built before the group body runs, so the group's begin()
// comes too late for them: they are added explicitly, in order.
CardsWidgetPanel::CardsWidgetPanel(int x, int y, int w, int h, CardsModelWithCallback* cards,
                                   TrickModel* trickModel, const char* trickLabel, bool noEnd)
    : Fl_Group(x, y, w, h),
      hands{{x + w / 3, y, w / 3, h / 3, cards, 0},
            {x + (2 * w) / 3, y + h / 6, w / 3, (2 * h) / 3, cards, 1},
            {x + w / 3, y + (2 * h) / 3, w / 3, h / 3, cards, 2},
            {x, y + h / 6, w / 3, (2 * h) / 3, cards, 3}},
      trick(x + w / 3, y + h / 3, w / 3, h / 3, trickModel) {
    for (CardsWidget& hand : hands) {
        if (hand.parent()) hand.parent()->remove(hand);
        add(hand);
        hand.color(colours::tableGreen);
    }
    if (trick.parent()) trick.parent()->remove(trick);
    add(trick);
    trick.color(colours::tableGreen);
    trick.labelcolor(colours::lightGreen);
    trick.label(trickLabel);
    trick.labelfont(FL_COURIER_BOLD);
    trick.labelsize(trickLabelSize);
    resizable(this);
    if (!noEnd) end();
}

// Members leave the group before it is destroyed, so it never deletes them.
CardsWidgetPanel::~CardsWidgetPanel() {
    remove(trick);
    for (int i = 3; i >= 0; --i) remove(hands[i]);
}

void CardsWidgetPanel::setModels(CardsModelWithCallback* cards, TrickModel* trickModel) {
    for (CardsWidget& hand : hands) hand.setModelWithCallback(cards);
    trick.setModel(trickModel);
}

void CardsWidgetPanel::setCardWidth(int width) {
    for (CardsWidget& hand : hands) hand.setCardWidth(width);
}

void CardsWidgetPanel::setCardHeight(int height) {
    for (CardsWidget& hand : hands) hand.setCardHeight(height);
}
