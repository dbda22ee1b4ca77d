#pragma once
// The pixels of a shown window as the screen has them, read back from the
// X server: what the user sees, stale parts included, unlike a picture
// drawn afresh offscreen.
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstddef>
#include <vector>

#include "event_wait.h"

class WindowPixels {
public:
    explicit WindowPixels(Fl_Window& window)
        : w_(window.w()), h_(window.h()), rgb_(std::size_t(w_) * h_ * 3) {
        window.make_current();
        fl_read_image(rgb_.data(), 0, 0, w_, h_);
    }

    // Pixels that differ from another reading of a window of the same size;
    // every pixel when the sizes differ.
    int differingFrom(const WindowPixels& other) const {
        if (other.w_ != w_ || other.h_ != h_) return w_ * h_;
        int n = 0;
        for (std::size_t i = 0; i < rgb_.size(); i += 3)
            n += rgb_[i] != other.rgb_[i] || rgb_[i + 1] != other.rgb_[i + 1] ||
                 rgb_[i + 2] != other.rgb_[i + 2];
        return n;
    }

private:
    int w_, h_;
    std::vector<unsigned char> rgb_;
};

// Pixels of the window as shown that a full redraw of it changes: what a
// partial redraw left stale; -1 when the redraw never came.
inline int stalePixels(Fl_Window& window) {
    const WindowPixels shown(window);
    window.redraw();
    if (!waitUntil([&] { return windowDrawn(window); })) return -1;
    return shown.differingFrom(WindowPixels(window));
}
