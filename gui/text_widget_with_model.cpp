/*
 * Each paint fetches the model's text, keeps it in text_ as the label's storage, and draws it at
 * the size labelFit chooses. The widget's own label size is restored after drawing, so every fit
 * starts from the same size.
 */
#include "gui/text_widget_with_model.h"

#include <FL/Fl.H>

#include <algorithm>

#include "gui/label_markup.h"

namespace {

// Fl_Widget::draw_label() keeps a label aligned to a side this far from it.
constexpr int sideInset = 3;
// The side inset is applied only when the rectangle is at least this wide.
constexpr int narrowestInsetWidth = 12;

}  // namespace

TextWidgetWithModel::TextWidgetWithModel(int x, int y, int w, int h, TextModel* model)
    : Fl_Widget(x, y, w, h), binding_(this) {
    box(FL_FLAT_BOX);
    labeltype(markupLabelType());
    setModel(model);
}

LabelFit TextWidgetWithModel::labelFit(const std::string& text) const {
    // The rectangle that Fl_Widget::draw_label() gives an inside label.
    LabelFit fit{labelsize(), align(), x() + Fl::box_dx(box()), y() + Fl::box_dy(box()),
                 w() - Fl::box_dw(box()), h() - Fl::box_dh(box())};
    if (fit.w >= narrowestInsetWidth && (align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT))) {
        fit.x += sideInset;
        fit.w -= 2 * sideInset;
    }
    // A label that does not wrap is measured with width 0.
    const int wrapWidth = (align() & FL_ALIGN_WRAP) ? fit.w : 0;
    const MarkupStyle style{labelfont(), labelsize(), labelcolor()};
    fit.size = fittingSize(text, style, wrapWidth, fit.h, smallestLabelSize);
    // Size 0 means nothing fits even at smallestLabelSize, so the label is drawn at that size, or
    // at the label size if smaller, and hangs from the top.
    if (fit.size == 0) {
        fit.size = std::min(smallestLabelSize, labelsize());
        fit.align = (align() & ~FL_ALIGN_BOTTOM) | FL_ALIGN_TOP;
    }
    return fit;
}

void TextWidgetWithModel::draw() {
    text_ = model() ? model()->text() : std::string();
    label(text_.c_str());
    draw_box();
    const LabelFit fit = labelFit(text_);
    const Fl_Fontsize own = labelsize();
    // The fitted size is set only for this draw; keeping it would shrink the base for the next
    // fit.
    labelsize(fit.size);
    draw_label(fit.x, fit.y, fit.w, fit.h, fit.align);
    labelsize(own);
}
