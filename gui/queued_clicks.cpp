#include "gui/queued_clicks.h"

#include <FL/Fl.H>
#include <FL/x.H>

// The X server stamps each event with the serial of the last request it had
// processed from this client when it generated the event. A no-op request
// sent at the change therefore splits the queue: presses stamped below its
// serial were made before the server saw it, while the old content was shown.
namespace {

struct State {
    bool handlerInstalled = false;
    unsigned long firstFreshSerial = 0;
    bool lastPressStale = false;
};

State& state() {
    static State s;
    return s;
}

// Sees every X event before FLTK dispatches it; consumes none.
int notePress(void* event, void*) {
    const auto* e = static_cast<const XEvent*>(event);
    if (e->type == ButtonPress) {
        State& s = state();
        // Serials wrap: compare their difference.
        s.lastPressStale = static_cast<long>(e->xbutton.serial - s.firstFreshSerial) < 0;
    }
    return 0;
}

}  // namespace

void queuedClicks::contentChanged() {
    if (!fl_display) return;
    State& s = state();
    if (!s.handlerInstalled) {
        Fl::add_system_handler(notePress, nullptr);
        s.handlerInstalled = true;
    }
    // Several views change at once: one marker serves them all while no other
    // request has been sent since.
    if (NextRequest(fl_display) == s.firstFreshSerial + 1) return;
    s.firstFreshSerial = NextRequest(fl_display);
    XNoOp(fl_display);  // sent with the redraw that shows the change
}

bool queuedClicks::pressIsStale() { return state().lastPressStale; }
