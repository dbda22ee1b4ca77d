// A window's content below and above its minimum size: the window keeps
// whatever size it is given, the content never shrinks below the minimum
// and scrolls to its far corner, and at or above the minimum it fills the
// window and scales with it.
#include "offscreen.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <string>

#include "gui/minimum_size_scroll.h"
#include "key_press.h"

namespace {

constexpr WindowSize minimum{843, 582};

// A 900 x 600 window whose content has a widget in each far corner.
struct Framed {
    Fl_Window window{900, 600};
    MinimumSizeScroll scroll{window, minimum};
    Fl_Input topLeft{100, 10, 100, 20};
    Fl_Box bottomRight{800, 500, 100, 100};
    Framed() {
        scroll.endContent();
        window.end();
        window.resizable(&window);
    }
};

void settle() {
    for (int i = 0; i < 5; ++i) Fl::wait(0.01);
}

int right(const Fl_Widget& w) { return w.x() + w.w(); }
int bottom(const Fl_Widget& w) { return w.y() + w.h(); }

TEST(MinimumSizeScroll, ContentKeepsItsMinimumAndScrollsToItsFarCorner) {
    REQUIRE_DISPLAY();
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
    for (const auto& c : cases) {
        Framed f;
        f.window.show();
        settle();
        f.window.resize(f.window.x(), f.window.y(), c.w, c.h);
        settle();
        const std::string name = std::to_string(c.w) + " x " + std::to_string(c.h);
        EXPECT_EQ(f.window.w(), c.w) << name << ": the window keeps the size it was given";
        EXPECT_EQ(f.window.h(), c.h) << name;
        const Fl_Group& content = f.scroll.content();
        EXPECT_EQ(content.w(), c.contentW) << name;
        EXPECT_EQ(content.h(), c.contentH) << name;
        EXPECT_EQ(f.scroll.hscrollbar.visible() != 0, c.across) << name;
        EXPECT_EQ(f.scroll.scrollbar.visible() != 0, c.down) << name;
        EXPECT_EQ(right(f.bottomRight), right(content)) << name << ": the corner scales with the content";
        EXPECT_EQ(bottom(f.bottomRight), bottom(content)) << name;

        const int shownW = c.w - (c.down ? bar : 0), shownH = c.h - (c.across ? bar : 0);
        f.scroll.scroll_to(c.contentW - shownW, c.contentH - shownH);
        settle();
        EXPECT_EQ(right(f.bottomRight), shownW) << name << ": the far corner in view";
        EXPECT_EQ(bottom(f.bottomRight), shownH) << name;
        EXPECT_EQ(f.window.w(), c.w) << name << ": scrolled";
        EXPECT_EQ(f.window.h(), c.h) << name;

        // Grown back past the minimum, nothing stays scrolled away.
        f.window.resize(f.window.x(), f.window.y(), 1000, 700);
        settle();
        EXPECT_EQ(content.x(), 0) << name;
        EXPECT_EQ(content.y(), 0) << name;
        EXPECT_EQ(right(f.bottomRight), 1000) << name;
        f.window.hide();
    }
}

// Tab moves the focus to a field out of view: the content scrolls to it,
// and back when the focus returns.
TEST(MinimumSizeScroll, FocusMovedByTheKeyboardComesIntoView) {
    REQUIRE_DISPLAY();
    Fl_Window window(900, 600);
    MinimumSizeScroll scroll(window, minimum);
    Fl_Input near(100, 10, 100, 20);
    Fl_Input far(780, 560, 100, 20);
    scroll.endContent();
    window.end();
    window.resizable(&window);
    window.show();
    settle();
    window.resize(window.x(), window.y(), 600, 400);
    settle();
    const int bar = Fl::scrollbar_size();
    auto tab = [&](bool back) {
        pressKey(&window, FL_Tab, "\t", back ? FL_SHIFT : 0);
        settle();
    };
    near.take_focus();
    tab(false);
    ASSERT_EQ(Fl::focus(), &far);
    EXPECT_LE(right(far), 600 - bar);
    EXPECT_LE(bottom(far), 400 - bar);
    EXPECT_GE(far.x(), 0);
    tab(true);
    ASSERT_EQ(Fl::focus(), &near);
    EXPECT_GE(near.x(), 0);
    EXPECT_GE(near.y(), 0);
    window.hide();
}

// The wheel turned over a help page scrolls the page; turned beside it,
// over the fields of a plain group, it scrolls the content, never the page.
TEST(MinimumSizeScroll, WheelScrollsThePageUnderThePointerElseTheContent) {
    REQUIRE_DISPLAY();
    Fl_Window window(900, 600);
    MinimumSizeScroll scroll(window, minimum);
    Fl_Group fields(0, 0, 450, 600);
    Fl_Input field(200, 10, 200, 20);
    fields.end();
    Fl_Help_View page(450, 0, 450, 600);
    std::string html = "<html><body>";
    for (int i = 0; i < 200; ++i) html += "<p>line " + std::to_string(i) + "</p>";
    page.value((html + "</body></html>").c_str());
    scroll.endContent();
    window.end();
    window.resizable(&window);
    window.show();
    settle();
    window.resize(window.x(), window.y(), 600, 400);
    settle();
    auto wheel = [&](int px, int py) {
        Fl::e_x = px;
        Fl::e_y = py;
        Fl::e_dx = 0;
        Fl::e_dy = 1;
        Fl::handle(FL_MOUSEWHEEL, &window);
        settle();
    };
    wheel(50, 100);  // left of the field, over nothing
    EXPECT_LT(scroll.content().y(), 0) << "the content scrolls";
    EXPECT_EQ(page.topline(), 0) << "the page stays";
    const int contentY = scroll.content().y();
    wheel(500, 100);
    EXPECT_GT(page.topline(), 0) << "the page scrolls";
    EXPECT_EQ(scroll.content().y(), contentY) << "the content stays";
    window.hide();
}

}  // namespace
