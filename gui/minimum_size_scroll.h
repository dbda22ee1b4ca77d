#pragma once
// A window's content that never shrinks below a minimum size. The minimum
// is the window's size hint, which stacking window managers keep to, cut to
// the screen when the screen is smaller; the window never resizes itself
// against its manager. At or above the minimum the content fills the window
// and its children scale with it; below it (a tiling manager, a small
// screen, no manager at all) the content keeps the minimum size and scroll
// bars bring the rest into view.
#include <FL/Fl_Group.H>
#include <FL/Fl_Scroll.H>

#include "gui/frame_extents.h"

class Fl_Window;

struct WindowSize {
    int w, h;
};

class MinimumSizeScroll : public Fl_Scroll {
public:
    // Made inside the window at its designed size, filling it; the widgets
    // built next become children of the content, until endContent().
    MinimumSizeScroll(Fl_Window& window, WindowSize minimum);

    void endContent();
    Fl_Group& content() { return content_; }

    // Run before the window is first shown: neither the window, in the
    // frame its manager puts around it, nor its minimum is larger than the
    // work area of the screen it opens on (the one that holds its centre).
    // The window's own size holds wherever it fits. When the manager told
    // of the frame too late, the window is fitted again once framed.
    void fitWorkArea();

    void resize(int x, int y, int w, int h) override;
    void draw() override;
    // The wheel scrolls the widget under the pointer that takes it (an
    // editor, a help page), else the content.
    int handle(int event) override;

    // Scrolls so that the focused widget is in view. Run after every key or
    // click that moves the focus inside the window (Tab, or a check that
    // points at a field).
    void showFocus();

private:
    // The part of the scroll that shows content, scroll bars left out.
    WindowSize shownSize() const;
    // Scrolls to the content's offset (left, top), or as near as stays inside it.
    void scrollWithin(int left, int top);
    // Draws the focused widget of the content again over its copied pixels.
    void redrawFocusFrame();
    // The minimum, cut to the room the work area leaves.
    void limitMinimumTo(WindowSize room);
    // The window as its manager framed it, fitted without the frame known:
    // the minimum cut to the room the frame leaves and, when the frame
    // reaches past the work area, one request to move and shrink into it.
    void fitFramed(const FrameExtents& frame);

    Fl_Group content_;
    WindowSize minimum_;
    FramingWatch framing_;
};
