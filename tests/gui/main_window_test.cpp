// The main window as the program builds it, shown smaller than its minimum
// with no window manager: the window has the keyboard and no widget the
// focus. Whatever scrolls it is drawn as a full redraw draws it, and Tab
// brings the focus into view, also the first Tab.
#include "offscreen.h"

#include <FL/Fl_Window.H>

#include <memory>
#include <string>

#include "event_wait.h"
#include "gui/main_window.h"
#include "gui/single_dummy_problem_model.h"
#include "key_press.h"
#include "mouse_wheel.h"
#include "window_pixels.h"

namespace {

constexpr int smallW = 500, smallH = 350;

struct MainScene {
    std::unique_ptr<SingleDummyProblem> problem{newDefaultProblem()};
    SingleDummyProblemModel model{problem.get(), nullptr};
    Fl_Window window{mainWindowWidth, mainWindowHeight, mainWindowTitle};
    MinimumSizeScroll content{window, mainWindowMinimumSize()};
    MainTable table{model};

    MainScene() {
        content.endContent();
        window.end();
        window.resizable(&window);
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        scene = std::make_unique<MainScene>();
        Fl_Window& window = scene->window;
        ASSERT_TRUE(showDrawn(window)) << "the window was never drawn";
        window.resize(window.x(), window.y(), smallW, smallH);
        ASSERT_TRUE(drawn()) << "resized";
        Fl::handle(FL_FOCUS, &window);
        Fl::focus(nullptr);
    }
    void TearDown() override {
        if (scene) scene->window.hide();
    }

    bool drawn() { return waitUntil([&] { return windowDrawn(scene->window); }); }
    void tab(bool back) { pressKey(&scene->window, FL_Tab, "\t", back ? FL_SHIFT : 0); }
    // Over the table at the left, clear of the buttons at every offset.
    void wheel(int dx, int dy) { turnWheel(scene->window, 200, 150, dx, dy); }
    std::string where() const {
        return " (at " + std::to_string(scene->content.xposition()) + ", " +
               std::to_string(scene->content.yposition()) + ")";
    }
    // Whether all of the widget lies in the part of the window that shows
    // the content, scroll bars left out.
    bool inView(const Fl_Widget& w) const {
        const int bar = Fl::scrollbar_size();
        return w.x() >= 0 && w.y() >= 0 && w.x() + w.w() <= smallW - bar &&
               w.y() + w.h() <= smallH - bar;
    }

    std::unique_ptr<MainScene> scene;
};

// Cards cut by the window's edges and the dotted frame of a focused button
// cut by them, scrolled by the wheel both ways and by the keyboard, also by
// notches at the end of the content that move nothing.
TEST_F(MainWindowTest, WhatScrollsIsDrawnAsAFullRedraw) {
    enum Action { wheelDown, wheelUp, wheelRight, wheelLeft, tabOn, tabBack };
    const struct {
        Action action;
        int times;
        const char* name;
    } steps[] = {
        {wheelDown, 2, "down"},
        {wheelRight, 1, "right: the first button takes the focus"},
        {wheelRight, 2, "right again"},
        {wheelUp, 1, "up"},
        {wheelDown, 15, "down to the end"},
        {wheelDown, 1, "down past the end"},
        {wheelLeft, 1, "left"},
        {tabOn, 3, "Tab"},
        {tabBack, 3, "Shift+Tab back to the first button"},
        {wheelRight, 1, "right: the focused button cut by the left edge"},
        {wheelRight, 1, "right again"},
        {wheelLeft, 3, "left to the start"},
        {wheelUp, 3, "up"},
    };
    Fl_Window& window = scene->window;
    for (const auto& s : steps)
        for (int n = 1; n <= s.times; ++n) {
            switch (s.action) {
                case wheelDown: wheel(0, 1); break;
                case wheelUp: wheel(0, -1); break;
                case wheelRight: wheel(1, 0); break;
                case wheelLeft: wheel(-1, 0); break;
                case tabOn: tab(false); break;
                case tabBack: tab(true); break;
            }
            ASSERT_TRUE(drawn()) << s.name;
            EXPECT_EQ(stalePixels(window), 0)
                << "pixels left from before: " << s.name << ", " << n << where();
        }
    EXPECT_EQ(Fl::focus(), &scene->table.more) << "the steps went as planned";
}

// With nothing focused, Tab gives the focus to the first button, Shift+Tab
// to the last, each brought into view from wherever the wheel left the
// table; the next Tab moves on from there.
TEST_F(MainWindowTest, TheFirstTabBringsTheFocusIntoView) {
    const MainTable& t = scene->table;
    const struct {
        bool back;
        int downNotches;
        const Fl_Widget* first;
        const Fl_Widget* next;
        const char* name;
    } cases[] = {
        {false, 0, &t.more, &t.muchMore, "Tab at the top"},
        {true, 10, &t.setup, &t.undoCard, "Shift+Tab at the bottom"},
    };
    for (const auto& c : cases) {
        Fl::focus(nullptr);
        scene->content.scroll_to(0, 0);
        for (int i = 0; i < c.downNotches; ++i) wheel(0, 1);
        ASSERT_TRUE(drawn()) << c.name;
        ASSERT_EQ(Fl::focus(), nullptr) << c.name << ": a vertical notch gives no focus";
        tab(c.back);
        ASSERT_TRUE(drawn()) << c.name;
        ASSERT_EQ(Fl::focus(), c.first) << c.name;
        EXPECT_TRUE(inView(*c.first)) << c.name << where();
        tab(c.back);
        ASSERT_TRUE(drawn()) << c.name;
        ASSERT_EQ(Fl::focus(), c.next) << c.name << ": then";
        EXPECT_TRUE(inView(*c.next)) << c.name << ": then" << where();
    }
}

}  // namespace
