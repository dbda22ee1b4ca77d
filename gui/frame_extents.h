#pragma once
// The frame that the window manager puts around a top-level window: its
// title bar and borders, which take room from the screen too.
#include <functional>
#include <optional>

class Fl_Window;

struct FrameExtents {
    int left, right, top, bottom;
};

// Asked of the manager before any window of the program is shown (through
// a window of its own that is never mapped); all 0 without a manager or
// with one that does not tell. Empty when the manager tells but did not
// answer in time: the frame is then unknown until the window is framed.
std::optional<FrameExtents> newWindowFrameExtents();

// Watches a top-level window, from before it is shown, until its manager
// has framed it: the first time the window is mapped and tells its frame
// (the manager sets it on the window), once FLTK has taken in where the
// window is, it calls `framed` with that frame, once.
class FramingWatch {
public:
    using Framed = std::function<void(const FrameExtents&)>;

    FramingWatch() = default;
    ~FramingWatch() { stop(); }
    FramingWatch(const FramingWatch&) = delete;
    FramingWatch& operator=(const FramingWatch&) = delete;

    void start(Fl_Window& window, Framed framed);
    void stop();

private:
    static int see(void* xevent, void*);
    static void check(void* watch);

    Fl_Window* window_ = nullptr;
    Framed framed_;
    bool mapped_ = false;
};
