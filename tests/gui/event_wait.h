#pragma once
// Waits in the event loop for a condition, with a deadline: on a busy
// machine the X server answers late, so no fixed pause is long enough.
#include <chrono>
#include <functional>

#include "poll_until.h"

class Fl_Window;

// Runs the event loop until condition() holds; false when the deadline
// passed first.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = testing_support::faultDeadline);

// Whether the window is on the screen and drawn as it stands: the server
// has handled every request so far and its events are read, and every
// change and exposed part is painted.
bool windowDrawn(Fl_Window& window);

// Shows the window and waits until it is drawn.
bool showDrawn(Fl_Window& window);

// Runs the event loop for a while, to see that nothing happens in it.
void runEventsFor(std::chrono::milliseconds span);
