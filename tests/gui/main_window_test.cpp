// The main window as the program builds it, shown with no window manager.
// Smaller than its minimum, with the keyboard and no widget focused:
// whatever scrolls it is drawn as a full redraw draws it, and Tab brings the
// focus into view, also the first Tab. At its designed size, never given
// the keyboard: the first notch of the wheel gives the focus a manager
// gives, drawn, and the first key acts as under a manager.
#include "offscreen.h"

#include <FL/Fl_Window.H>

#include <memory>
#include <string>

#include "event_wait.h"
#include "gui/main_window.h"
#include "gui/panekit/wait_cursor.h"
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
        {wheelDown, 1, "down: the first button takes the focus"},
        {wheelDown, 1, "down again"},
        {wheelRight, 3, "right"},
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
// to the last, each brought into view from wherever the table was
// scrolled; the next Tab moves on from there. A notch of the wheel gives the
// first button the focus where it is, and Tab moves on from it.
TEST_F(MainWindowTest, TheFirstTabBringsTheFocusIntoView) {
    const MainTable& t = scene->table;
    const Fl_Group& content = scene->content.content();
    const int bottom = content.h() - (smallH - Fl::scrollbar_size());
    const struct {
        int scrolledTo;   // the content's offset from the top, before any notch
        int downNotches;  // then
        const Fl_Widget* before;
        bool back;
        const Fl_Widget* first;
        const Fl_Widget* next;
        const char* name;
    } cases[] = {
        // First, while the window's last focus is its first button: the
        // FocusIn that a notch stands for brings the last focus back.
        {0, 10, &t.more, false, &t.muchMore, &t.undoAll, "Tab after notches down"},
        {0, 0, nullptr, false, &t.more, &t.muchMore, "Tab at the top"},
        {bottom, 0, nullptr, true, &t.setup, &t.undoCard, "Shift+Tab at the bottom"},
    };
    for (const auto& c : cases) {
        Fl::focus(nullptr);
        scene->content.scroll_to(0, c.scrolledTo);
        for (int i = 0; i < c.downNotches; ++i) wheel(0, 1);
        ASSERT_TRUE(drawn()) << c.name;
        ASSERT_EQ(Fl::focus(), c.before) << c.name << ": focused before the Tab";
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

// Calculations run, counted by the wait cursor that each one shows.
int waitCursorsShown = 0;
void countWaitCursor(Fl_Window&, Fl_Cursor cursor) { waitCursorsShown += cursor == FL_CURSOR_WAIT; }

// The main window at its designed size, as no manager leaves it: no FocusIn
// ever told FLTK that it holds the keyboard, and no widget has the focus.
class MainWindowWithoutAManager : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        scene = std::make_unique<MainScene>();
        ASSERT_TRUE(showDrawn(scene->window)) << "the window was never drawn";
        WaitCursor::setCursor = countWaitCursor;
    }
    void TearDown() override {
        WaitCursor::setCursor = savedCursorSetter;
        if (scene) scene->window.hide();
    }

    // The window let go of the keyboard, as it is until a key comes.
    void neverFocused() {
        Fl::handle(FL_UNFOCUS, &scene->window);
        Fl::focus(nullptr);
    }
    bool drawn() { return waitUntil([&] { return windowDrawn(scene->window); }); }
    // Pixels of the window as shown that differ from the window as a
    // manager shows it: given the keyboard by a FocusIn, drawn afresh. -1
    // when that redraw never came.
    int differingFromAManagersView() {
        Fl_Window& window = scene->window;
        const WindowPixels shown(window);
        Fl::handle(FL_FOCUS, &window);
        window.redraw();
        if (!drawn()) return -1;
        return shown.differingFrom(WindowPixels(window));
    }

    std::unique_ptr<MainScene> scene;
    const WaitCursor::CursorSetter savedCursorSetter = WaitCursor::setCursor;
};

// Under a manager a FocusIn gives the first button the focus before the
// user does anything. Without one the first notch of the wheel, any way,
// gives it that focus, drawn with its dotted frame as a full redraw draws it.
TEST_F(MainWindowWithoutAManager, TheFirstNotchGivesTheFocusAManagerGives) {
    const struct {
        int dx, dy;
        const char* name;
    } notches[] = {
        {0, 1, "down"}, {0, -1, "up"}, {1, 0, "right"}, {-1, 0, "left"},
    };
    for (const auto& n : notches) {
        neverFocused();
        ASSERT_TRUE(drawn()) << n.name;
        turnWheel(scene->window, 200, 150, n.dx, n.dy);
        ASSERT_TRUE(drawn()) << n.name;
        EXPECT_EQ(Fl::focus(), &scene->table.more) << n.name;
        EXPECT_EQ(differingFromAManagersView(), 0) << n.name;
    }
}

// Under a manager a FocusIn gives the first button the focus before the
// user does anything. Without one, whatever the wheel did first, the first
// key gives that button the focus, drawn with its dotted frame, and acts on
// it: Space presses it, and a calculation runs. Shift held for Shift+Tab
// is no key of its own: the focus still enters at the last button.
TEST_F(MainWindowWithoutAManager, TheFirstKeyActsAsUnderAManager) {
    enum First { nothing, notchDown, notchRight, shift };
    const MainTable& t = scene->table;
    const struct {
        First first;
        int key;
        const char* text;
        int state;
        const Fl_Widget* focused;
        int calculations;
        const char* name;
    } cases[] = {
        {nothing, ' ', " ", 0, &t.more, 1, "Space first"},
        {notchDown, ' ', " ", 0, &t.more, 1, "a notch down, then Space"},
        {notchRight, ' ', " ", 0, &t.more, 1, "a notch right, then Space"},
        {nothing, '7', "7", 0, &t.more, 0, "a digit, which no widget takes"},
        {nothing, FL_Down, "", 0, &t.muchMore, 0, "Down, which moves the focus on"},
        {shift, FL_Tab, "\t", FL_SHIFT, &t.setup, 0, "Shift, then Shift+Tab"},
    };
    Fl_Window& window = scene->window;
    for (const auto& c : cases) {
        neverFocused();
        switch (c.first) {
            case nothing: break;
            case notchDown: turnWheel(window, 200, 150, 0, 1); break;
            case notchRight: turnWheel(window, 200, 150, 1, 0); break;
            case shift: pressKey(&window, FL_Shift_L, ""); break;
        }
        ASSERT_TRUE(drawn()) << c.name;
        const int before = waitCursorsShown;
        pressKey(&window, c.key, c.text, c.state);
        // A button pressed by a key looks pressed for a moment.
        ASSERT_TRUE(waitUntil([&] { return !t.more.value() && windowDrawn(window); })) << c.name;
        EXPECT_EQ(waitCursorsShown - before, c.calculations) << c.name << ": calculations run";
        EXPECT_EQ(Fl::focus(), c.focused) << c.name;
        EXPECT_EQ(differingFromAManagersView(), 0) << c.name;
    }
}

}  // namespace
