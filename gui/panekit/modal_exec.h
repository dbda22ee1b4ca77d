#pragma once
// Runs a window as a modal dialog until it is hidden.
class Fl_Widget;
class Fl_Window;

// Shows the window modal (centred over parent, or over the first shown
// window when parent is null) and runs the event loop until it is hidden.
// Returns the value given to makeExecReturn, false when the window was
// closed any other way. grab keeps every event for the window.
bool exec(Fl_Window& window, Fl_Window* parent = nullptr, bool grab = false);

// Ends the modal loop of the window that holds the widget with a result.
void makeExecReturn(Fl_Widget* widget, bool result);
