#pragma once
// Shows the wait cursor on the first shown window while it lives. Guards
// nest (an event pass inside a calculation may start another one): a window
// gets its default cursor back only when the last guard on it ends.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

class Fl_Window;

class WaitCursor {
public:
    using CursorSetter = void (*)(Fl_Window&, Fl_Cursor);
    // How a cursor is put on a window; tests may record the changes instead.
    static CursorSetter setCursor;

    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    // True when a guard outside this one holds the same window.
    bool windowHeldOutside();

    Fl_Widget_Tracker window_;
    // Guards live on the stack, so they end in the reverse order of their
    // start: each one links to the guard that was innermost before it.
    WaitCursor* outer_;
    static WaitCursor* innermost_;
};
