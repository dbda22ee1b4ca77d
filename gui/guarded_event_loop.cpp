#include "gui/guarded_event_loop.h"

#include <FL/Fl.H>

#include <deque>
#include <exception>
#include <string>

#include "gui/panekit/exception_text.h"
#include "gui/panekit/message_boxes.h"

int runGuardedEventLoop() {
    // The alerts are shown outside the handlers: their boxes run the event
    // loop, where further callbacks may throw too. Those wait their turn.
    std::deque<std::string> errors;
    for (;;) {
        try {
            if (errors.empty()) return Fl::run();
            const std::string text = std::move(errors.front());
            errors.pop_front();
            alertText(text);
        } catch (...) {
            errors.push_back(exceptionText(std::current_exception()));
        }
    }
}
