#pragma once
// Draws into an offscreen image and reads its pixels back, so tests running
// side by side cannot cover each other's windows.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <vector>

namespace offscreen {

struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

// False when no X display can be opened (tests then skip).
inline bool displayAvailable() {
    static const bool available = [] {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return false;
        // Opened before the probe closes: an X server may reset when its
        // last client leaves, refusing connections for a moment.
        fl_open_display();
        XCloseDisplay(d);
        return true;
    }();
    return available;
}

#define REQUIRE_DISPLAY() \
    if (!offscreen::displayAvailable()) GTEST_SKIP() << "no X display"

class Picture {
public:
    Picture(int w, int h, const std::function<void()>& paint)
        : Picture(w, h, [&](Fl_Image_Surface&) { paint(); }) {}
    Picture(int w, int h, const std::function<void(Fl_Image_Surface&)>& paint) : w_(w), h_(h) {
        Fl_Image_Surface surface(w, h);
        surface.set_current();
        fl_color(FL_BLACK);
        fl_rectf(0, 0, w, h);
        paint(surface);
        std::unique_ptr<Fl_RGB_Image> image(surface.image());
        Fl_Display_Device::display_device()->set_current();
        const auto* data = reinterpret_cast<const unsigned char*>(image->data()[0]);
        const int depth = image->d();
        const int line = image->ld() ? image->ld() : w * depth;
        pixels_.resize(std::size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = data + y * line + x * depth;
                pixels_[std::size_t(y) * w + x] = {p[0], p[1], p[2]};
            }
    }
    // Draws a widget at the picture's origin.
    static Picture of(Fl_Widget& widget) {
        return Picture(widget.w(), widget.h(),
                       [&](Fl_Image_Surface& surface) { surface.draw(&widget, 0, 0); });
    }

    Rgb at(int x, int y) const { return pixels_[std::size_t(y) * w_ + x]; }
    int count(Rgb colour, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) == colour;
        return n;
    }
    // Text is antialiased: count pixels that are clearly red.
    int countReddish(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb c = at(x, y);
                n += c.r > 150 && c.g < 100 && c.b < 100;
            }
        return n;
    }
    int count(Rgb colour) const { return count(colour, 0, 0, w_, h_); }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_, h_;
    std::vector<Rgb> pixels_;
};

constexpr Rgb black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0}, blue{0, 0, 255};
constexpr Rgb tableGreen{0x34, 0x72, 0x35};

}  // namespace offscreen
