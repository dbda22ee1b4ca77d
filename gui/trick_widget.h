#pragma once
// The cards of the current trick of a TrickModel, one at each edge.
#include <FL/Fl_Widget.H>

#include "gui/trick_model.h"
#include "gui/view_binding.h"

class TrickWidget : public Fl_Widget {
public:
    TrickWidget(int x, int y, int w, int h, TrickModel* model);

    void setModel(TrickModel* model) { binding_.bind(model); }
    TrickModel* model() const { return binding_.model(); }
    const tinyslot::connection<TrickModel*>& connection() const { return binding_.connection(); }

protected:
    void draw() override;

private:
    ViewBinding<TrickModel, TrickModel*> binding_;
};
