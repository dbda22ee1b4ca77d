#pragma once
class Fl_Widget;

// Callback of a toggle button: switches its window to full screen and back
// to the rectangle it had; the button's value follows the state.
void toggleFullscreenCallback(Fl_Widget* button, void*);
