#pragma once
// A key press sent through FLTK's dispatch, as a user makes it.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

// Sends key (its text as typed) to window with the modifier keys in state,
// which are released afterwards.
inline void pressKey(Fl_Window* window, int key, const char* text, int state = 0) {
    Fl::e_keysym = key;
    Fl::e_state = state;
    Fl::e_text = const_cast<char*>(text);
    Fl::e_length = 1;
    Fl::handle(FL_KEYBOARD, window);
    Fl::e_state = 0;
}
