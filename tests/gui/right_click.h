#pragma once
// A right-button press sent through FLTK's dispatch, as a user makes it.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

// Presses the right button at a point of the shown window the way FLTK
// dispatches a press; true when a pop-up menu opened (Escape closes it).
inline bool rightClickOpensMenu(Fl_Window& window, int x, int y) {
    static bool opened;
    opened = false;
    auto closeMenu = [](void*) {
        opened = Fl::grab() != nullptr;
        if (!opened) return;
        Fl::e_keysym = FL_Escape;
        Fl::handle(FL_KEYBOARD, Fl::grab());
    };
    Fl::add_timeout(0.05, closeMenu);
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = window.x_root() + x;
    Fl::e_y_root = window.y_root() + y;
    Fl::e_keysym = FL_Button + FL_RIGHT_MOUSE;
    Fl::e_state = FL_BUTTON3;
    Fl::handle(FL_PUSH, &window);
    Fl::remove_timeout(closeMenu);
    Fl::e_state = 0;
    Fl::handle(FL_RELEASE, &window);
    return opened;
}

