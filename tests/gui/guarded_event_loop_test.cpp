// No exception that a callback lets out ends the program: it is shown in an
// alert with its text, and the event loop goes on.
#include "gui/guarded_event_loop.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/offscreen.h"
#include "gui/panekit/message_boxes.h"

namespace {

struct Loop {
    Fl_Window window{100, 100};
    int step = 0;
};

// One callback per step of the loop's life: two that throw, then one that
// ends the loop by closing its only window.
void nextStep(void* data) {
    auto& loop = *static_cast<Loop*>(data);
    Fl::add_timeout(0.0, nextStep, data);
    switch (loop.step++) {
        case 0: throw std::invalid_argument("[string \"function filter(N, E, S, W) ...\"]:1: late @ once");
        case 1: throw std::bad_alloc();
        case 2: throw 42;
        default:
            Fl::remove_timeout(nextStep, data);
            loop.window.hide();
    }
}

TEST(GuardedEventLoop, ExceptionsBecomeAlertsAndTheLoopGoesOn) {
    REQUIRE_DISPLAY();
    Loop loop;
    loop.window.show();
    std::vector<std::string> alerts;
    const AlertHandler saved = setAlertHandler([&](const std::string& text) { alerts.push_back(text); });
    Fl::add_timeout(0.0, nextStep, &loop);
    EXPECT_EQ(runGuardedEventLoop(), 0);
    setAlertHandler(saved);
    EXPECT_EQ(loop.step, 4);
    EXPECT_EQ(alerts, (std::vector<std::string>{"[string \"function filter(N, E, S, W) ...\"]:1: late @ once",
                                                "std::bad_alloc", "unexpected error"}));
}

}  // namespace
