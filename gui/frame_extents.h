#pragma once
// The frame that the window manager puts around a new top-level window:
// its title bar and borders, which take room from the screen too.

struct FrameExtents {
    int left, right, top, bottom;
};

// Asked of the manager before any window of the program is shown (through
// a window of its own that is never mapped); all 0 without a manager, with
// one that does not tell, or when it does not answer in time.
FrameExtents newWindowFrameExtents();
