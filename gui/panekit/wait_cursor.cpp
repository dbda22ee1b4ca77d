/*
 * Keeps a stack of live guards through innermost_ and each guard's outer_. Each guard sets the
 * wait cursor on the first shown window, and later restores the default cursor, only when no outer
 * guard already holds that window.
 */
#include "gui/panekit/wait_cursor.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace {
void setWindowCursor(Fl_Window& window, Fl_Cursor cursor) { window.cursor(cursor); }
}  // namespace

WaitCursor::CursorSetter WaitCursor::setCursor = setWindowCursor;
WaitCursor* WaitCursor::innermost_ = nullptr;

WaitCursor::WaitCursor() : window_(Fl::first_window()), outer_(innermost_) {
    innermost_ = this;
    // The tracker's widget is null when no window was shown or the window has been deleted since.
    if (Fl_Widget* w = window_.widget())
        if (!windowHeldOutside()) setCursor(*w->as_window(), FL_CURSOR_WAIT);
}

WaitCursor::~WaitCursor() {
    innermost_ = outer_;
    if (Fl_Widget* w = window_.widget())
        if (!windowHeldOutside()) setCursor(*w->as_window(), FL_CURSOR_DEFAULT);
}

bool WaitCursor::windowHeldOutside() {
    for (WaitCursor* g = outer_; g; g = g->outer_)
        if (g->window_.widget() == window_.widget()) return true;
    return false;
}
