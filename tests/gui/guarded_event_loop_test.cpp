// No exception that a callback lets out ends the program: it is shown in an
// alert with its text, and the event loop goes on, also when more come while
// an alert is open.
#include "gui/guarded_event_loop.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "box_watch.h"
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

// A timer that throws every 0.2 s, with the real alert boxes: the errors
// thrown while a box is open wait for it to close, then each has its own box,
// in order; the loop ends normally, and later alerts still show.
TEST(GuardedEventLoop, ErrorsWhileTheRealAlertIsOpenFollowIt) {
    REQUIRE_DISPLAY();
    using namespace std::chrono_literals;
    static Fl_Window* window;
    static int thrown;
    constexpr int throws = 3;
    Fl_Window shown(100, 100);
    shown.end();
    shown.show();
    window = &shown;
    thrown = 0;
    struct Ticker {
        static void run(void*) {
            if (thrown >= throws) return;
            Fl::repeat_timeout(0.2, run);
            throw std::runtime_error("tick " + std::to_string(++thrown));
        }
    };
    // Each box stays open past the next tick, and the window closes once
    // every error has been shown (or, failing that, after a while).
    BoxWatch watch(FL_Enter, 300ms);
    static std::chrono::steady_clock::time_point giveUp;
    giveUp = std::chrono::steady_clock::now() + 10s;
    struct Closer {
        static void run(void* data) {
            const auto& seen = static_cast<BoxWatch*>(data)->seen;
            const bool done = thrown >= throws && seen.size() >= std::size_t(throws) && !Fl::modal();
            if (done)
                window->hide();
            else if (std::chrono::steady_clock::now() > giveUp)
                while (Fl::first_window()) Fl::first_window()->hide();
            else
                Fl::repeat_timeout(0.05, run, data);
        }
    };
    Fl::add_timeout(0.2, Ticker::run);
    Fl::add_timeout(0.05, Closer::run, &watch);
    EXPECT_EQ(runGuardedEventLoop(), 0);
    Fl::remove_timeout(Ticker::run);
    Fl::remove_timeout(Closer::run, &watch);
    EXPECT_EQ(watch.texts(), (std::vector<std::string>{"tick 1", "tick 2", "tick 3"}));

    alertText("later");
    EXPECT_EQ(watch.texts().back(), "later") << "a later alert shows";
}

}  // namespace
