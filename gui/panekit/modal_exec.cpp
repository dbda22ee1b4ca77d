/*
 * Runs a window in a modal loop that any widget inside it can end with a result. Results live in a
 * map keyed by window: set false when exec starts, written by makeExecReturn before it hides the
 * window, then read and erased when the loop ends. Closing the window any other way yields false.
 */
#include "gui/panekit/modal_exec.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <map>

namespace {

// Results of the loops now running, by window.
std::map<const Fl_Window*, bool>& results() {
    static std::map<const Fl_Window*, bool> running;
    return running;
}

}  // namespace

bool exec(Fl_Window& window, Fl_Window* parent, bool grab) {
    // For example, a 300-wide window over an 800-wide parent at x = 100 is placed at x = 350.
    if (!parent) parent = Fl::first_window();
    if (parent && parent != &window && !window.shown())
        window.position(parent->x() + (parent->w() - window.w()) / 2,
                        parent->y() + (parent->h() - window.h()) / 2);
    results()[&window] = false;
    window.set_modal();
    window.show();
    Fl_Window* grabbed = Fl::grab();
    if (grab) Fl::grab(window);
    Fl_Widget_Tracker alive(&window);
    while (alive.exists() && window.shown()) Fl::wait();
    if (grab) Fl::grab(grabbed);
    const bool result = results()[&window];
    results().erase(&window);
    return result;
}

void makeExecReturn(Fl_Widget* widget, bool result) {
    if (!widget) return;
    Fl_Window* window = widget->as_window() ? widget->as_window() : widget->window();
    if (!window) return;
    results()[window] = result;
    window->hide();
}
