#include "gui/text_widget_with_model.h"

#include "gui/label_markup.h"

TextWidgetWithModel::TextWidgetWithModel(int x, int y, int w, int h, TextModel* model)
    : Fl_Widget(x, y, w, h), binding_(this) {
    box(FL_FLAT_BOX);
    labeltype(markupLabelType());
    setModel(model);
}

void TextWidgetWithModel::draw() {
    text_ = model() ? model()->text() : std::string();
    label(text_.c_str());
    draw_box();
    draw_label();
}
