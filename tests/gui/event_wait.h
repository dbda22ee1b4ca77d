#pragma once
// Waits in the event loop for a condition, with a deadline: on a busy
// machine the X server answers late, so no fixed pause is long enough.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <chrono>
#include <functional>

// Far beyond any wait that succeeds at all, also sanitized on a loaded
// machine; only a test that fails waits this long.
constexpr std::chrono::milliseconds eventWaitDeadline{30000};

// Runs the event loop until condition() holds; false when the deadline
// passed first.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = eventWaitDeadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Fl::wait(0.01);
    }
    return true;
}

// Whether the window is on the screen and drawn as it stands: the server
// has handled every request so far and its events are read, and every
// change and exposed part is painted.
inline bool windowDrawn(Fl_Window& window) {
    if (!window.shown()) return false;
    XSync(fl_display, False);
    Fl::check();
    XWindowAttributes attributes;
    return XGetWindowAttributes(fl_display, fl_xid(&window), &attributes) &&
           attributes.map_state == IsViewable && !window.damage();
}

// Shows the window and waits until it is drawn.
inline bool showDrawn(Fl_Window& window) {
    window.show();
    return waitUntil([&] { return windowDrawn(window); });
}

// Runs the event loop for a while, to see that nothing happens in it.
inline void runEventsFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) Fl::wait(0.01);
}
