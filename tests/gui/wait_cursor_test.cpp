/*
 * Tests that nested WaitCursor guards set the wait cursor once and restore it once. It does this
 * by swapping WaitCursor::setCursor for a recorder that logs the window label and the cursor
 * instead of changing the cursor.
 */
#include "gui/panekit/wait_cursor.h"

#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offscreen.h"

namespace {

// Records every cursor change instead of making it.
struct CursorLog {
    // record is static and has no object, so it reaches the live log's changes through this
    // pointer.
    static std::vector<std::string>* entries;
    static void record(Fl_Window& window, Fl_Cursor cursor) {
        entries->push_back(std::string(window.label()) + (cursor == FL_CURSOR_WAIT ? " wait" : " default"));
    }
    std::vector<std::string> changes;
    // Kept so the destructor puts back the hook that was in use before, for later tests.
    WaitCursor::CursorSetter saved = WaitCursor::setCursor;
    CursorLog() {
        entries = &changes;
        WaitCursor::setCursor = record;
    }
    ~CursorLog() { WaitCursor::setCursor = saved; }
};
std::vector<std::string>* CursorLog::entries = nullptr;

using Log = std::vector<std::string>;

TEST(WaitCursor, StaysUntilTheLastNestedGuardEnds) {
    REQUIRE_DISPLAY();
    CursorLog log;
    Fl_Window window(100, 50, "main");
    window.end();
    window.show();
    {
        WaitCursor outer;
        {
            WaitCursor inner;
            WaitCursor innermost;
        }
        EXPECT_EQ(log.changes, Log{"main wait"}) << "an inner guard's end took the wait cursor away";
    }
    EXPECT_EQ(log.changes, (Log{"main wait", "main default"}));
}

// A guard started while another window is first restores that window itself.
TEST(WaitCursor, NestedGuardOnAnotherWindowRestoresItsOwn) {
    REQUIRE_DISPLAY();
    CursorLog log;
    Fl_Window main(100, 50, "main");
    main.end();
    main.show();
    {
        WaitCursor outer;
        Fl_Window dialog(100, 50, "dialog");
        dialog.end();
        dialog.show();
        // Makes the dialog the first window, so the inner guard marks and restores the dialog,
        // while outer still restores main at its end.
        Fl::first_window(&dialog);
        { WaitCursor inner; }
        EXPECT_EQ(log.changes, (Log{"main wait", "dialog wait", "dialog default"}));
    }
    EXPECT_EQ(log.changes.back(), "main default");
    EXPECT_EQ(log.changes.size(), 4u);
}

}  // namespace
