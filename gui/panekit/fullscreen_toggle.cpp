/*
 * Switches the window of a button into full screen and back, keeping its earlier rectangle.
 */
#include "gui/panekit/fullscreen_toggle.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

void toggleFullscreenCallback(Fl_Widget* button, void*) {
    // Static, so every widget using this callback shares one on/off flag and one saved rectangle.
    static bool on = false;
    static int savedX = 0, savedY = 0, savedW = 0, savedH = 0;
    // A window passed in is used itself; any other widget uses its enclosing window.
    Fl_Window* window = button->as_window() ? button->as_window() : button->window();
    if (!window) return;
    on = !on;
    if (on) {
        savedX = window->x();
        savedY = window->y();
        savedW = window->w();
        savedH = window->h();
        window->fullscreen();
    } else {
        window->fullscreen_off(savedX, savedY, savedW, savedH);
    }
    if (auto* toggle = dynamic_cast<Fl_Button*>(button)) toggle->value(on);
}
