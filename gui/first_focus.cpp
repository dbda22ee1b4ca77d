#include "gui/first_focus.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace {

// AltGr, which FLTK has no name for.
constexpr int levelThreeShift = 0xfe03;

// Whether the window may take the focus now: not while a menu or another
// window holds the events, as FLTK itself moves no focus then.
bool mayTakeFocus(const Fl_Window* window) {
    return window && !Fl::grab() && (!Fl::modal() || Fl::modal() == window);
}

// Shift, Ctrl, Alt, Meta, the locks among them and AltGr, each pressed
// before the key it changes: that key decides how the focus comes in
// (Shift+Tab at the last widget).
bool changesTheNextKey(int key) {
    return (key >= FL_Shift_L && key <= FL_Alt_R) || key == levelThreeShift;
}

// The FocusIn that no manager sent: FLTK's own focus fix-up, which asks
// the widgets in turn and redraws the one that takes it.
void takeFirstFocus(Fl_Window* window) { Fl::handle_(FL_FOCUS, window); }

}  // namespace

void focusBeforeFirstKey(int event, Fl_Window* window) {
    if (event != FL_KEYBOARD || Fl::focus() || !mayTakeFocus(window)) return;
    const int key = Fl::event_key();
    if (key == FL_Tab || changesTheNextKey(key)) return;
    takeFirstFocus(window);
}

void focusBeforeFirstNotch(int event, Fl_Window* window) {
    if (event == FL_MOUSEWHEEL && !Fl::focus() && mayTakeFocus(window)) takeFirstFocus(window);
}

bool tabIntoWindow(int event, Fl_Window* window) {
    if (event != FL_KEYBOARD || Fl::event_key() != FL_Tab || Fl::focus()) return false;
    return mayTakeFocus(window) && window->take_focus() != 0;
}
