#pragma once
// A window's first focus when the keyboard comes to it with no widget
// focused. Without a window manager X never sends the window a FocusIn,
// the event by which FLTK gives a window's first widget the focus: a key or
// a notch of the wheel only marks the window as holding the keyboard and
// focuses no widget, and the focus comes at FLTK's next look at it, from
// some unrelated event (the pointer crossing the window), undrawn until then.
class Fl_Window;

// Run before FLTK handles the event. A key with no widget focused gives
// the window its focus first, as a FocusIn gives it (the widget redraws
// with its frame), and then goes to that widget: the first Space presses
// the first button, as under a manager. Not Tab, nor a modifier such as
// Shift pressed before it.
void focusBeforeFirstKey(int event, Fl_Window* window);

// Run before FLTK handles the event. A notch of the wheel, either way, with
// no widget focused gives the window its focus first, drawn, as a FocusIn
// gives it; the notch then scrolls as it would have, and the view does not
// follow the new focus.
void focusBeforeFirstNotch(int event, Fl_Window* window);

// Run when no widget used the event. Tab with no widget focused enters the
// window as the focus would: at its first widget, Shift+Tab at its last
// (FLTK's Tab only moves a focus there is). True when it did.
bool tabIntoWindow(int event, Fl_Window* window);
