#pragma once
// Keeps a window at least at a given size. The size hints reach a window
// manager; a window resized below them anyway (no window manager, or another
// program resizing it) grows back to the minimum at the next event pass.
class Fl_Window;

struct WindowSize {
    int w, h;
};

// Call on a window at its designed size; the window owns what this adds.
void keepMinimumSize(Fl_Window& window, WindowSize minimum);
