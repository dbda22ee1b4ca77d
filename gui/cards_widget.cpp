/*
 * Shows one hand of a CardsModel as rows of cards: a caption column one card wide, then each row's
 * cards wrapped into lines of cardsPerLine, neighbours and lines overlapping by a few pixels, the
 * whole block centred vertically when it fits. draw, locate and contentHeight walk the same
 * geometry, so a change to one must be made in all three. The widget listens to its model and
 * redraws and re-hovers on each change. A release over a hovered playable card runs the widget
 * callback, which passes the card to a CardsModelWithCallback. The static playsRunning_ makes
 * every widget ignore presses while any play runs.
 */
#include "gui/cards_widget.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "gui/label_markup.h"
#include "gui/queued_clicks.h"

namespace {

// Neighbouring cards and lines overlap by this many pixels.
constexpr int overlap = 3;
// Free pixels right of the caption column and the last card.
constexpr int lineSlack = 6;
// A row's band is its lines plus this much space; the first row starts below
// the top by firstRowTop.
constexpr int rowSpacing = 8;
constexpr int firstRowTop = 5;
constexpr Fl_Fontsize captionSize = 24;

void checkCardSize(int size, const char* what) {
    // The lower bound keeps the step cw - overlap positive, since cardsPerLine and locate divide
    // by it; the upper bound is what the unsigned short fields can hold.
    if (size <= overlap || size > std::numeric_limits<unsigned short>::max())
        throw std::invalid_argument(std::string("card ") + what + " must be between 4 and 65535");
}

}  // namespace

// Shared by all widgets: the number of plays whose callback has not yet returned.
int CardsWidget::playsRunning_ = 0;

CardsWidget::CardsWidget(int x, int y, int w, int h, CardsModel* model, int hand)
    : Fl_Widget(x, y, w, h), hand_(hand) {
    box(FL_FLAT_BOX);
    join(model);
}

CardsWidget::CardsWidget(int x, int y, int w, int h, CardsModelWithCallback* model, int hand)
    : Fl_Widget(x, y, w, h), hand_(hand) {
    box(FL_FLAT_BOX);
    join(model);
    // The click callback is set only with a real model; clickCallback checks the model's type
    // again, because setModel can later put a plain model in its place.
    if (model) callback(clickCallback);
}

CardsWidget::CardsWidget(int x, int y, int w, int h, std::nullptr_t, int hand)
    : Fl_Widget(x, y, w, h), hand_(hand) {
    box(FL_FLAT_BOX);
}

CardsWidget::~CardsWidget() {
    // Leaving the listener set stops the model from calling cardsChanged on a destroyed widget.
    if (model_) model_->removeListener(this);
    model_ = nullptr;
}

// Does not leave the previous model; setModel does that before calling it.
void CardsWidget::join(CardsModel* model) {
    model_ = model;
    if (model_) model_->addListener(this);
}

void CardsWidget::setModel(CardsModel* model) {
    if (model == model_) return;
    if (model_) model_->removeListener(this);
    join(model);
}

void CardsWidget::setModelWithCallback(CardsModelWithCallback* model) {
    setModel(model);
    if (model) callback(clickCallback);
}

CardView CardsWidget::hoveredCardView() const {
    // A blank card stands for "no hover", so callers need no separate check.
    if (!model_ || !hasHover()) return CardView("", "", false, false, false);
    return model_->cardView(hand_, hoveredRow_, hoveredIndex_);
}

void CardsWidget::setCardWidth(int width) {
    checkCardSize(width, "width");
    cardWidth_ = static_cast<unsigned short>(width);
}

void CardsWidget::setCardHeight(int height) {
    checkCardSize(height, "height");
    cardHeight_ = static_cast<unsigned short>(height);
}

int CardsWidget::cardsPerLine() const {
    // The caption column takes one card width. For example, w = 200 and cw = 50 give room 144 and
    // 144 / 47 = 3 cards per line, which widthFor(50, 3) = 197 confirms fits.
    const int room = w() - cardWidth_ - lineSlack;
    if (room <= 0) return 1;
    const int per = room / (cardWidth_ - overlap);
    return per == 0 ? 1 : per;
}

int CardsWidget::linesOf(int cards, int perLine) {
    // An empty row still takes one line of height. For example, 7 cards at 3 per line take 3
    // lines.
    return std::max(1, (cards + perLine - 1) / perLine);
}

int CardsWidget::widthFor(int cardWidth, int perLine) {
    return cardWidth + lineSlack + perLine * (cardWidth - overlap);
}

int CardsWidget::contentHeightOf(int rows, int lines, int cardHeight) {
    return lines * (cardHeight - overlap) + rows * rowSpacing;
}

int CardsWidget::contentHeight() const {
    if (!model_) return 0;
    const int per = cardsPerLine();
    int height = 0;
    for (int r = 0, rows = model_->rowCount(hand_); r < rows; ++r)
        height += linesOf(model_->cardsInRow(hand_, r), per) * (cardHeight_ - overlap) + rowSpacing;
    return height;
}

int CardsWidget::verticalOffset() const {
    const int content = contentHeight();
    // A block taller than the widget starts at the top, and draw clips what falls below.
    return h() >= content ? (h() - content) / 2 : 0;
}

// Every point of a row's band belongs to a card slot: the gap above a row and
// the band of an empty row count for the next non-empty row's first line, the
// band where two lines overlap for the upper line. Columns are card steps, so
// the right pixels of a line's last card, which no later card covers, hit
// nothing.
bool CardsWidget::locate(int px, int py, int& row, int& index, bool playableOnly) const {
    // Drags leave the widget; what lies outside it is not shown.
    if (!model_ || px < 0 || py < 0 || px >= w() || py >= h()) return false;
    const int cw = cardWidth_, ch = cardHeight_;
    // The caption column holds no card.
    if (px < cw) return false;
    const int y = py - verticalOffset();
    if (y < firstRowTop) return false;
    const int per = cardsPerLine();
    // For example, cw = 50 and px = 120 give (120 - 50) / 47 = column 1.
    const int column = (px - cw) / (cw - overlap);
    if (column >= per) return false;
    int top = firstRowTop;
    for (int r = 0, rows = model_->rowCount(hand_); r < rows; ++r) {
        const int n = model_->cardsInRow(hand_, r);
        const int lines = linesOf(n, per);
        if (n != 0) {
            for (int line = 0; line < lines; ++line) {
                // The test has no lower bound, so a point above this line that no earlier line or
                // row took lands here.
                if (y >= top + line * (ch - overlap) + ch) continue;
                const int found = line * per + column;
                // The column lies past the last card of a short line.
                if (found >= n) return false;
                if (playableOnly && !model_->cardView(hand_, r, found).playable) return false;
                row = r;
                index = found;
                return true;
            }
        }
        top += lines * (ch - overlap) + rowSpacing;
    }
    return false;
}

bool CardsWidget::cardAtPoint(int x, int y, int& row, int& index) const {
    return locate(x, y, row, index, false);
}

bool CardsWidget::hitTest(int x, int y, int& row, int& index) const {
    return locate(x, y, row, index, true);
}

void CardsWidget::setHover(int row, int index) {
    if (row == hoveredRow_ && index == hoveredIndex_) return;
    hoveredRow_ = row;
    hoveredIndex_ = index;
    redraw();
}

void CardsWidget::updateHoverAt(int x, int y) {
    int row = -1, index = -1;
    // A point that hits nothing, or hits an unplayable card, clears the hover.
    if (!hitTest(x, y, row, index)) row = index = -1;
    setHover(row, index);
}

void CardsWidget::updateHover() {
    // The last event may have gone to another window: use screen coordinates.
    Fl_Window* win = window();
    if (win && win->shown())
        updateHoverAt(Fl::event_x_root() - win->x_root() - x(),
                      Fl::event_y_root() - win->y_root() - y());
    else
        updateHoverAt(Fl::event_x() - x(), Fl::event_y() - y());
}

void CardsWidget::clickCallback(Fl_Widget* widget, void*) {
    auto* self = static_cast<CardsWidget*>(widget);
    // model_ may be a plain CardsModel, which cannot be told of clicks.
    auto* model = dynamic_cast<CardsModelWithCallback*>(self->model_);
    if (model && self->hasHover()) model->cardClicked(self, self->hoveredRow_, self->hoveredIndex_);
}

void CardsWidget::cardsChanged() {
    queuedClicks::contentChanged();
    // The card now under the pointer may be another card, or none.
    updateHover();
    redraw();
}

void CardsWidget::play() {
    // The guard undoes the count and reports the change even when the callback throws. Presses
    // handled while the callback still runs are refused.
    struct Running {
        Running() { ++playsRunning_; }
        ~Running() {
            --playsRunning_;
            queuedClicks::contentChanged();
        }
    } running;
    do_callback();
}

int CardsWidget::handle(int event) {
    switch (event) {
        case FL_PUSH:
            // The repeat of a double-click would land on the card that took
            // the place of the one just played.
            pressCounts_ =
                playsRunning_ == 0 && Fl::event_clicks() == 0 && !queuedClicks::pressIsStale();
            return 1;
        case FL_ENTER:
            // Taking FL_ENTER makes FLTK send this widget the FL_MOVE and FL_LEAVE events that
            // drive the hover.
            return 1;
        case FL_RELEASE: {
            // The hover is taken at the release point, so the card played is the one under the
            // pointer when the button goes up.
            updateHoverAt(Fl::event_x() - x(), Fl::event_y() - y());
            const bool counts = pressCounts_ && playsRunning_ == 0;
            pressCounts_ = false;
            if (counts && hasHover()) play();
            return 1;
        }
        case FL_LEAVE:
            if (hasHover()) setHover(-1, -1);
            return 1;
        case FL_DRAG:
        case FL_MOVE:
            updateHoverAt(Fl::event_x() - x(), Fl::event_y() - y());
            return 1;
        default:
            return Fl_Widget::handle(event);
    }
}

void CardsWidget::draw() {
    draw_box();
    if (!model_) return;
    const int cw = cardWidth_, ch = cardHeight_;
    const int per = cardsPerLine();
    const int step = cw - overlap;
    // Rows that do not fit are cut off at the widget's edge.
    fl_push_clip(x(), y(), w(), h());
    const int originY = y() + verticalOffset();
    int top = firstRowTop;
    for (int r = 0, rows = model_->rowCount(hand_); r < rows; ++r) {
        const int n = model_->cardsInRow(hand_, r);
        const RowCaption caption = model_->rowCaption(hand_, r);
        const Fl_Color colour = static_cast<Fl_Color>(caption.colour);
        fl_color(colour);
        drawMarkup(caption.caption, x(), originY + top, cw, ch, FL_ALIGN_CENTER,
                   {FL_HELVETICA, captionSize, colour});
        for (int j = 0; j < n; ++j) {
            const CardView view = model_->cardView(hand_, r, j);
            view.draw(float(x() + cw + (j % per) * step),
                      float(originY + top + (j / per) * (ch - overlap)), float(cw), float(ch),
                      r == hoveredRow_ && j == hoveredIndex_);
        }
        top += linesOf(n, per) * (ch - overlap) + rowSpacing;
    }
    fl_pop_clip();
}
