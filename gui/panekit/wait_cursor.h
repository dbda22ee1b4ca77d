#pragma once
// Shows the wait cursor on the first shown window while it lives.
#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Fl_Widget_Tracker window_;
};
