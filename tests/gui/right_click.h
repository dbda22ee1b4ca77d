#pragma once
// A right-button press sent through FLTK's dispatch, as a user makes it.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "mouse_button.h"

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
    pressButton(window, x, y, FL_RIGHT_MOUSE);
    Fl::remove_timeout(closeMenu);
    releaseButton(window);
    return opened;
}

