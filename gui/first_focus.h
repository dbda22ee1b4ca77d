#pragma once
// A window's first focus when the keyboard comes to it with no widget
// focused. Without a window manager X never sends the window a FocusIn,
// the event by which FLTK gives a window's first widget the focus.
class Fl_Window;

// Run when no widget used the event. Tab with no widget focused enters the
// window as the focus would: at its first widget, Shift+Tab at its last
// (FLTK's Tab only moves a focus there is). True when it did.
bool tabIntoWindow(int event, Fl_Window* window);
