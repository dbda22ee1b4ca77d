#pragma once
// Shows the text of a TextModel, label markup included, as its label.
#include <FL/Fl_Widget.H>

#include <string>

#include "gui/text_model.h"
#include "gui/view_binding.h"

class TextWidgetWithModel : public Fl_Widget {
public:
    TextWidgetWithModel(int x, int y, int w, int h, TextModel* model);

    void setModel(TextModel* model) { binding_.bind(model); }
    TextModel* model() const { return binding_.model(); }
    const tinyslot::connection<TextModel&>& connection() const { return binding_.connection(); }

protected:
    void draw() override;

private:
    ViewBinding<TextModel, TextModel&> binding_;
    std::string text_;  // the label's storage between paints
};
