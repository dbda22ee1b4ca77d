#pragma once
// A mouse button pressed and released at a point of a shown window, sent
// through FLTK's dispatch as a user makes them.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

// button: FL_LEFT_MOUSE, FL_MIDDLE_MOUSE or FL_RIGHT_MOUSE.
inline void pressButton(Fl_Window& window, int x, int y, int button = FL_LEFT_MOUSE) {
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = window.x_root() + x;
    Fl::e_y_root = window.y_root() + y;
    Fl::e_keysym = FL_Button + button;
    Fl::e_state = FL_BUTTON(button);
    Fl::handle(FL_PUSH, &window);
}

// Where the press was.
inline void releaseButton(Fl_Window& window) {
    Fl::e_state = 0;
    Fl::handle(FL_RELEASE, &window);
}
