/*
 * Docks each widget at the free area's left edge and full height, then narrows the free area by
 * its width.
 */
#include "gui/panekit/dock_pack.h"

DockPack::DockPack(int x, int y, int w, int h, const char* label)
    : Fl_Group(x, y, w, h, label), freeX_(x), freeY_(y), freeW_(w), freeH_(h) {}

void DockPack::insertAtFront(Fl_Widget* widget) {
    widget->resize(freeX_, y(), widget->w(), h());
    freeX_ += widget->w();
    freeW_ -= widget->w();
    insert(*widget, 0);
    // Resets the group's remembered sizes so later resizes scale from this layout.
    init_sizes();
    redraw();
}
