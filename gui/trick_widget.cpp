/*
 * Draws the trick model's cards as 30-pixel squares, each near the edge of its position. Each card
 * is shifted 6 pixels off the centre line, so that the cards do not line up.
 */
#include "gui/trick_widget.h"

namespace {

constexpr int trickCardSize = 30;
constexpr int edgeMargin = 4;
constexpr int offCentre = 6;  // each card sits this far off the centre line of its edge

}  // namespace

TrickWidget::TrickWidget(int x, int y, int w, int h, TrickModel* model)
    : Fl_Widget(x, y, w, h), binding_(this) {
    box(FL_FLAT_BOX);
    setModel(model);
}

void TrickWidget::draw() {
    Fl_Widget::draw_box();
    draw_label();
    TrickModel* m = model();
    if (!m) return;
    const float W = float(w()), H = float(h()), size = float(trickCardSize);
    // Corner where a centred card would sit: in a 120-pixel-wide widget cx is 45, so the top card
    // starts at 39.
    const float cx = (W - size) * 0.5f, cy = (H - size) * 0.5f;
    const float at[4][2] = {
        {cx - offCentre, float(edgeMargin)},
        {W - size - edgeMargin, cy + offCentre},
        {cx + offCentre, H - size - edgeMargin},
        {float(edgeMargin), cy - offCentre},
    };
    // Positions without a card are skipped; the offsets are added to the widget's origin.
    for (int p = 0; p < 4; ++p)
        if (m->hasCard(p))
            m->cardView(p).draw(float(x()) + at[p][0], float(y()) + at[p][1], size, size, false);
}
