#include "gui/guarded_event_loop.h"

#include <FL/Fl.H>

#include <exception>

#include "gui/panekit/message_boxes.h"

int runGuardedEventLoop() {
    for (;;) {
        try {
            return Fl::run();
        } catch (const std::exception& error) {
            alertText(error.what());
        } catch (...) {
            alertText("unexpected error");
        }
    }
}
