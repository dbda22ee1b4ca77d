#include "gui/panekit/wait_cursor.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

WaitCursor::WaitCursor() : window_(Fl::first_window()) {
    if (Fl_Widget* w = window_.widget()) w->as_window()->cursor(FL_CURSOR_WAIT);
}

WaitCursor::~WaitCursor() {
    if (Fl_Widget* w = window_.widget()) w->as_window()->cursor(FL_CURSOR_DEFAULT);
}
