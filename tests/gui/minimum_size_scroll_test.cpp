// A window's content below and above its minimum size: the window keeps
// whatever size it is given, the content never shrinks below the minimum
// and scrolls to its far corner, and at or above the minimum it fills the
// window and scales with it. What it scrolls is drawn anew, the wheel moves
// it along its own axis only, and the keyboard, never a press, brings the
// focus into view.
#include "offscreen.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <memory>
#include <string>
#include <vector>

#include "event_wait.h"
#include "gui/minimum_size_scroll.h"
#include "key_press.h"
#include "mouse_button.h"
#include "mouse_wheel.h"
#include "window_pixels.h"

namespace {

constexpr WindowSize minimum{843, 582};

int right(const Fl_Widget& w) { return w.x() + w.w(); }
int bottom(const Fl_Widget& w) { return w.y() + w.h(); }

// A 900 x 600 window. Its content: two fields in a plain group at the left,
// the lower one partly below the view of a 600 x 400 window; a help page at
// the right; a field in the far corner.
struct Scene {
    Fl_Window window{900, 600};
    MinimumSizeScroll scroll{window, minimum};
    Fl_Group fields{0, 0, 450, 600};
    Fl_Input near{100, 10, 100, 20};
    Fl_Input low{100, 390, 100, 20};
    Fl_Help_View page{450, 0, 450, 560};
    Fl_Input far{800, 580, 100, 20};

    Scene() {
        fields.end();
        scroll.content().add(page);
        scroll.content().add(far);
        scroll.endContent();
        window.end();
        window.resizable(&window);
        std::string html = "<html><body>";
        for (int i = 0; i < 200; ++i) html += "<p>line " + std::to_string(i) + "</p>";
        page.value((html + "</body></html>").c_str());
    }
};

class MinimumSizeScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        scene = std::make_unique<Scene>();
        ASSERT_TRUE(showDrawn(scene->window)) << "the window was never drawn";
    }
    void TearDown() override {
        if (scene) scene->window.hide();
    }

    // Sized as a window manager, or the lack of one, sizes it.
    void resizeTo(int w, int h) {
        Fl_Window& window = scene->window;
        window.resize(window.x(), window.y(), w, h);
        ASSERT_TRUE(waitUntil([&] { return windowDrawn(window); })) << w << " x " << h;
    }
    void scrollTo(int x, int y) {
        scene->scroll.scroll_to(x, y);
        ASSERT_TRUE(waitUntil([&] { return windowDrawn(scene->window); }));
    }
    // The content's offset: how far it is scrolled, {x, y}.
    std::vector<int> offset() const {
        return {scene->scroll.xposition(), scene->scroll.yposition()};
    }
    void wheel(int px, int py, int dx, int dy) {
        turnWheel(scene->window, px, py, dx, dy);
        ASSERT_TRUE(waitUntil([&] { return windowDrawn(scene->window); }));
    }
    // Tab, or Shift-Tab when back, as the user presses it.
    void tab(bool back) {
        pressKey(&scene->window, FL_Tab, "\t", back ? FL_SHIFT : 0);
        ASSERT_TRUE(waitUntil([&] { return windowDrawn(scene->window); }));
    }

    std::unique_ptr<Scene> scene;
};

TEST_F(MinimumSizeScrollTest, ContentKeepsItsMinimumAndScrollsToItsFarCorner) {
    const int bar = Fl::scrollbar_size();
    const struct {
        int w, h;          // the window as its manager sizes it
        int contentW, contentH;
        bool across, down;  // scroll bars shown
    } cases[] = {
        {900, 600, 900, 600, false, false},    // designed
        {1000, 700, 1000, 700, false, false},  // larger: the content scales
        {843, 582, 843, 582, false, false},    // the minimum itself
        {600, 400, 843, 582, true, true},
        {900, 500, 900 - bar, 582, false, true},   // too low only, room for the bar
        {850, 500, 843, 582, true, true},          // the bar takes the width below the minimum
        {700, 600, 843, 600 - bar, true, false},   // too narrow only
    };
    const Fl_Window& window = scene->window;
    const MinimumSizeScroll& scroll = scene->scroll;
    const Fl_Widget& corner = scene->far;
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.w) + " x " + std::to_string(c.h);
        resizeTo(c.w, c.h);
        EXPECT_EQ(window.w(), c.w) << name << ": the window keeps the size it was given";
        EXPECT_EQ(window.h(), c.h) << name;
        const Fl_Group& content = scene->scroll.content();
        EXPECT_EQ(content.w(), c.contentW) << name;
        EXPECT_EQ(content.h(), c.contentH) << name;
        EXPECT_EQ(scroll.hscrollbar.visible() != 0, c.across) << name;
        EXPECT_EQ(scroll.scrollbar.visible() != 0, c.down) << name;
        EXPECT_EQ(right(corner), right(content)) << name << ": the corner scales with the content";
        EXPECT_EQ(bottom(corner), bottom(content)) << name;

        const int shownW = c.w - (c.down ? bar : 0), shownH = c.h - (c.across ? bar : 0);
        scrollTo(c.contentW - shownW, c.contentH - shownH);
        EXPECT_EQ(right(corner), shownW) << name << ": the far corner in view";
        EXPECT_EQ(bottom(corner), shownH) << name;
        EXPECT_EQ(window.w(), c.w) << name << ": scrolled";
        EXPECT_EQ(window.h(), c.h) << name;

        // Grown back past the minimum, nothing stays scrolled away.
        resizeTo(1000, 700);
        EXPECT_EQ(content.x(), 0) << name;
        EXPECT_EQ(content.y(), 0) << name;
        EXPECT_EQ(right(corner), 1000) << name;
    }
}

// Tab moves the focus to a widget out of view: the content scrolls to it,
// and back when the focus returns; of a widget larger than the view, the
// near edge comes into view.
TEST_F(MinimumSizeScrollTest, FocusMovedByTheKeyboardComesIntoView) {
    resizeTo(600, 400);
    const int bar = Fl::scrollbar_size();
    const struct {
        bool back;
        const Fl_Widget* focused;
        bool fits;  // in the view
        const char* name;
    } steps[] = {
        {false, &scene->low, true, "the lower field"},
        {false, &scene->page, false, "the help page"},
        {false, &scene->far, true, "the far corner"},
        {true, &scene->page, false, "back to the help page"},
        {true, &scene->low, true, "back to the lower field"},
        {true, &scene->near, true, "back to the first field"},
    };
    scene->near.take_focus();
    for (const auto& s : steps) {
        tab(s.back);
        ASSERT_EQ(Fl::focus(), s.focused) << s.name;
        EXPECT_GE(s.focused->x(), 0) << s.name;
        EXPECT_GE(s.focused->y(), 0) << s.name;
        if (!s.fits) continue;
        EXPECT_LE(right(*s.focused), 600 - bar) << s.name;
        EXPECT_LE(bottom(*s.focused), 400 - bar) << s.name;
    }
}

// Each Tab scrolls, and the field that loses the focus no longer shows it:
// the window shows what a full redraw of it shows.
TEST_F(MinimumSizeScrollTest, WhatItScrollsIsRedrawn) {
    resizeTo(600, 400);
    scene->near.take_focus();
    ASSERT_TRUE(waitUntil([&] { return windowDrawn(scene->window); }));
    for (const bool back : {false, false, false, true, true, true}) {
        const std::vector<int> before = offset();
        tab(back);
        EXPECT_NE(offset(), before) << "each step scrolls";
        EXPECT_EQ(stalePixels(scene->window), 0)
            << "pixels left from before the scroll, Tab " << (back ? "back" : "on") << " to y "
            << offset()[1];
    }
}

// A press gives the focus to the field under the pointer and leaves the
// content where it is: moved, the field would slip from under the pointer.
TEST_F(MinimumSizeScrollTest, APressNeverScrollsToTheFocus) {
    resizeTo(600, 400);
    scene->near.take_focus();
    Fl_Window& window = scene->window;
    pressButton(window, 150, 380);  // the visible top of the lower field
    ASSERT_EQ(Fl::focus(), &scene->low) << "the press gives the field the focus";
    EXPECT_EQ(offset(), (std::vector<int>{0, 0})) << "pressed";
    releaseButton(window);
    ASSERT_TRUE(waitUntil([&] { return windowDrawn(window); }));
    EXPECT_EQ(offset(), (std::vector<int>{0, 0})) << "released";
}

// The wheel turned over a help page scrolls the page; turned beside it,
// over the fields of a plain group, it scrolls the content, never the page.
TEST_F(MinimumSizeScrollTest, WheelScrollsThePageUnderThePointerElseTheContent) {
    resizeTo(600, 400);
    wheel(50, 100, 0, 1);  // left of the fields, over nothing
    EXPECT_GT(offset()[1], 0) << "the content scrolls";
    EXPECT_EQ(scene->page.topline(), 0) << "the page stays";
    const std::vector<int> scrolled = offset();
    wheel(500, 100, 0, 1);
    EXPECT_GT(scene->page.topline(), 0) << "the page scrolls";
    EXPECT_EQ(offset(), scrolled) << "the content stays";
}

// A notch moves the content along the wheel's axis only. The window has
// the system's focus and no widget has it, as without a window manager: a
// notch either way gives the focus to the first field, out of view, which
// must not pull the content toward it.
TEST_F(MinimumSizeScrollTest, WheelMovesTheContentAlongItsAxisOnly) {
    resizeTo(600, 400);
    const struct {
        int dx, dy;
        const char* name;
    } notches[] = {
        {1, 0, "right"}, {-1, 0, "left"}, {0, 1, "down"}, {0, -1, "up"},
    };
    for (const auto& n : notches) {
        scrollTo(100, 100);
        Fl::handle(FL_FOCUS, &scene->window);
        Fl::focus(nullptr);
        wheel(50, 100, n.dx, n.dy);
        EXPECT_EQ(Fl::focus(), &scene->near) << n.name << ": the window's first focus";
        const std::vector<int> now = offset();
        EXPECT_EQ(now[0] > 100, n.dx > 0) << n.name;
        EXPECT_EQ(now[0] < 100, n.dx < 0) << n.name;
        EXPECT_EQ(now[1] > 100, n.dy > 0) << n.name;
        EXPECT_EQ(now[1] < 100, n.dy < 0) << n.name;
    }
}

}  // namespace
