/*
 * Event-loop waits for the GUI tests. Each loop calls Fl::wait with a short timeout, so it both
 * handles events and checks its condition or the clock again.
 */
#include "event_wait.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

// Short: a condition met is seen at once, and the loop wakes for events.
constexpr double pollSeconds = 0.01;

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Fl::wait(pollSeconds);
    }
    return true;
}

bool windowDrawn(Fl_Window& window) {
    if (!window.shown()) return false;
    // XSync makes the server finish every request so far. Fl::check then reads the resulting
    // events before the map state and damage are read.
    XSync(fl_display, False);
    Fl::check();
    XWindowAttributes attributes;
    return XGetWindowAttributes(fl_display, fl_xid(&window), &attributes) &&
           attributes.map_state == IsViewable && !window.damage();
}

bool showDrawn(Fl_Window& window) {
    window.show();
    return waitUntil([&] { return windowDrawn(window); });
}

void runEventsFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) Fl::wait(pollSeconds);
}
