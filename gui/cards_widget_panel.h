#pragma once
// Four hands around the current trick on a green table: hand 0 top,
// 1 right, 2 bottom, 3 left, the trick in the centre.
#include <FL/Fl_Group.H>

#include "gui/cards_widget.h"
#include "gui/trick_widget.h"

class CardsWidgetPanel : public Fl_Group {
public:
    // The trick label is stored, not copied: it must outlive the panel.
    // With noEnd the group stays current, so the caller may add children
    // and must call end() itself.
    CardsWidgetPanel(int x, int y, int w, int h, CardsModelWithCallback* cards,
                     TrickModel* trickModel, const char* trickLabel, bool noEnd = false);
    ~CardsWidgetPanel() override;

    void setModels(CardsModelWithCallback* cards, TrickModel* trickModel);
    void setCardWidth(int width);
    void setCardHeight(int height);

    CardsWidget hands[4];
    TrickWidget trick;
};
