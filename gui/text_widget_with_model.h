#pragma once
// Shows the text of a TextModel, label markup included, as its label.
#include <FL/Fl_Widget.H>

#include <string>

#include "gui/text_model.h"
#include "gui/view_binding.h"

// The size and alignment a label is drawn with, and the rectangle it fills.
struct LabelFit {
    Fl_Fontsize size;
    Fl_Align align;
    int x, y, w, h;
};

class TextWidgetWithModel : public Fl_Widget {
public:
    // Below this a wrapped text is no longer shrunk to fit.
    static constexpr Fl_Fontsize smallestLabelSize = 8;

    TextWidgetWithModel(int x, int y, int w, int h, TextModel* model);

    void setModel(TextModel* model) { binding_.bind(model); }
    TextModel* model() const { return binding_.model(); }
    const tinyslot::connection<TextModel&>& connection() const { return binding_.connection(); }

    // How the text is drawn: at the label size when it fits the widget, else
    // at the largest smaller size that fits, so that no line is lost. A text
    // too tall even at the smallest size hangs from the top, keeping its
    // first lines in view.
    LabelFit labelFit(const std::string& text) const;

protected:
    void draw() override;

private:
    ViewBinding<TextModel, TextModel&> binding_;
    std::string text_;  // the label's storage between paints
};
