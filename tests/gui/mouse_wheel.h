#pragma once
// One notch of the mouse wheel over a point of a shown window, sent through
// FLTK's dispatch as X reports it: a sideways notch is a press and a release
// of button 6 or 7, so FLTK also handles a release after it.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

// dx, dy: -1, 0 or 1, one of them 0 (positive: right, down).
inline void turnWheel(Fl_Window& window, int px, int py, int dx, int dy) {
    Fl::e_x = px;
    Fl::e_y = py;
    Fl::e_dx = dx;
    Fl::e_dy = dy;
    Fl::e_keysym = FL_Button + (dy ? (dy < 0 ? 4 : 5) : (dx < 0 ? 6 : 7));
    Fl::handle(FL_MOUSEWHEEL, &window);
    if (dx) Fl::handle(FL_RELEASE, &window);
}
