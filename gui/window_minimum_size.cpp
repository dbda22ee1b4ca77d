#include "gui/window_minimum_size.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <algorithm>

namespace {

// An invisible child: the window resizes every child whenever it is resized,
// which is the one notice of a resize FLTK gives without a window subclass.
class MinimumSizeGuard : public Fl_Widget {
public:
    explicit MinimumSizeGuard(WindowSize minimum) : Fl_Widget(0, 0, 0, 0), minimum_(minimum) {
        clear_visible();
    }
    ~MinimumSizeGuard() override { Fl::remove_timeout(restore, this); }

    void resize(int x, int y, int w, int h) override {
        Fl_Widget::resize(x, y, w, h);
        // The window is mid-resize here: grow it once the resize is over.
        if (const Fl_Window* win = window())
            if (win->w() < minimum_.w || win->h() < minimum_.h) {
                Fl::remove_timeout(restore, this);
                Fl::add_timeout(0.0, restore, this);
            }
    }

protected:
    void draw() override {}

private:
    static void restore(void* data) {
        auto* self = static_cast<MinimumSizeGuard*>(data);
        if (Fl_Window* win = self->window())
            win->size(std::max(win->w(), self->minimum_.w), std::max(win->h(), self->minimum_.h));
    }

    WindowSize minimum_;
};

}  // namespace

void keepMinimumSize(Fl_Window& window, WindowSize minimum) {
    window.size_range(minimum.w, minimum.h);
    window.add(new MinimumSizeGuard(minimum));  // add() takes it from any group it joined
}
