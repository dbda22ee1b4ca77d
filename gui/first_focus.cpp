#include "gui/first_focus.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace {

// Whether the window may take the focus now: not while a menu or another
// window holds the events, as FLTK itself moves no focus then.
bool mayTakeFocus(const Fl_Window* window) {
    return window && !Fl::grab() && (!Fl::modal() || Fl::modal() == window);
}

}  // namespace

bool tabIntoWindow(int event, Fl_Window* window) {
    if (event != FL_KEYBOARD || Fl::event_key() != FL_Tab || Fl::focus()) return false;
    return mayTakeFocus(window) && window->take_focus() != 0;
}
