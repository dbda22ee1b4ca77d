#include <FL/fl_draw.H>

#include <cmath>

#include "gui/card_painter.h"
#include "gui/card_view.h"
#include "gui/colours.h"
#include "gui/label_markup.h"

namespace {

constexpr double cornerFraction = 0.6;
constexpr double shadowOffset = 3;
constexpr int frameWidth = 2;
constexpr int thinLine = 0;  // FLTK's default width: X's one-pixel thin line
constexpr int arcSegments = 8;  // straight pieces per quarter ellipse
constexpr int rankLabelDrop = 4;
constexpr int valueRightMargin = 5;
constexpr Fl_Fontsize rankSize = 16;
constexpr Fl_Fontsize valueSize = 12;
constexpr int rgbDepth = 3;

// Quarter ellipse of the box (bx, by, bw, bh) from a0 to a1 degrees,
// counter-clockwise from the positive x axis (screen y points down), its
// vertices rounded to whole pixels from the corner (left, top).
void ellipticArc(double left, double top, double bx, double by, double bw, double bh, double a0,
                 double a1) {
    const double cx = bx + bw / 2, cy = by + bh / 2;
    for (int i = 0; i <= arcSegments; ++i) {
        const double a = (a0 + (a1 - a0) * i / arcSegments) * M_PI / 180.0;
        fl_vertex(left + std::round(cx + bw / 2 * std::cos(a)),
                  top + std::round(cy - bh / 2 * std::sin(a)));
    }
}

}  // namespace

void roundedRectPath(double x, double y, double w, double h, double fraction) {
    const double bw = fraction * w, bh = fraction * h;
    const double left = std::floor(x), top = std::floor(y);
    ellipticArc(left, top, w - bw, 0, bw, bh, 90, 0);
    ellipticArc(left, top, w - bw, h - bh, bw, bh, 0, -90);
    ellipticArc(left, top, 0, h - bh, bw, bh, -90, -180);
    ellipticArc(left, top, 0, 0, bw, bh, -180, -270);
}

void hiddenCardPattern(void*, int, int y, int w, uchar* buffer) {
    for (int i = 0; i < w; ++i) {
        const bool red = (i % 3 + y) % 2 == 1;
        buffer[rgbDepth * i] = 255;
        buffer[rgbDepth * i + 1] = red ? 0 : 255;
        buffer[rgbDepth * i + 2] = red ? 0 : 255;
    }
}

void CardView::draw(float x, float y, float w, float h, bool hovered) const {
    fl_color(colours::black);
    fl_begin_complex_polygon();
    roundedRectPath(x + shadowOffset, y + shadowOffset, w, h, cornerFraction);
    fl_end_complex_polygon();

    fl_color(colours::white);
    fl_begin_complex_polygon();
    roundedRectPath(x, y, w, h, cornerFraction);
    fl_end_complex_polygon();

    const bool blueFrame = hovered && playable;
    const bool thick = blueFrame || best;
    fl_color(blueFrame ? colours::blue : best ? colours::red : colours::black);
    // Every frame sets its own line and leaves FLTK's default one: X ends
    // and bends a 1-pixel wide line differently from the default thin line,
    // so a line left by what was drawn before would change this frame, and
    // one left behind the boxes drawn after it.
    fl_line_style(FL_SOLID, thick ? frameWidth : thinLine);
    fl_begin_loop();
    roundedRectPath(x, y, w, h, cornerFraction);
    fl_end_loop();
    fl_line_style(FL_SOLID, thinLine);

    // Whole pixels from the card's corner, as its outline.
    const int left = int(std::floor(x)), top = int(std::floor(y));
    if (hidden) {
        const float m = w / 8;
        fl_draw_image(hiddenCardPattern, nullptr, left + int(m), top + int(m), int(w - 2 * m + 1),
                      int(h - 2 * m + 1), rgbDepth);
        return;
    }
    drawMarkup(label, left, top + rankLabelDrop, int(w), int(h), FL_ALIGN_CENTER,
               {FL_HELVETICA_BOLD, rankSize, colours::darkGrey});
    drawMarkup(text, left, top, int(w - valueRightMargin), int(h),
               FL_ALIGN_TOP | FL_ALIGN_RIGHT, {FL_HELVETICA, valueSize, colours::blue});
}
