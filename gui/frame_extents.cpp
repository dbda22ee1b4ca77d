#include "gui/frame_extents.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// A manager answers at once; one on a loaded machine, a little later. A
// window shown without the answer learns its frame once it is framed.
constexpr std::chrono::milliseconds answerDeadline{500};
constexpr int pollMs = 10;
constexpr int extentCount = 4;  // left, right, top, bottom

bool managerOffers(Display* d, Atom feature) {
    const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, RootWindow(d, fl_screen), supported, 0, 4096, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == feature;
    }
    if (data) XFree(data);
    return found;
}

bool readExtents(Display* d, Window w, Atom extents, FrameExtents& out) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool read = false;
    if (XGetWindowProperty(d, w, extents, 0, extentCount, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == extentCount) {
        // Xlib hands 32-bit items over as longs.
        const long* e = reinterpret_cast<const long*>(data);
        out = {int(e[0]), int(e[1]), int(e[2]), int(e[3])};
        read = true;
    }
    if (data) XFree(data);
    return read;
}

Atom frameExtentsAtom() {
    static const Atom atom = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
    return atom;
}

// The watches waiting for their windows, served by one handler of X's
// events: FLTK removes a handler by its function alone.
std::vector<FramingWatch*>& watches() {
    static std::vector<FramingWatch*> waiting;
    return waiting;
}

}  // namespace

std::optional<FrameExtents> newWindowFrameExtents() {
    FrameExtents found{0, 0, 0, 0};
    fl_open_display();
    Display* d = fl_display;
    const Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = frameExtentsAtom();
    if (!managerOffers(d, request)) return found;

    const Window root = RootWindow(d, fl_screen);
    const Window probe = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, probe, PropertyChangeMask);
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = probe;
    ask.xclient.message_type = request;
    ask.xclient.format = 32;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
    XFlush(d);

    // Only the probe's events are taken; every other one stays for FLTK.
    const auto end = std::chrono::steady_clock::now() + answerDeadline;
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < end) {
        XEvent e;
        if (XCheckWindowEvent(d, probe, PropertyChangeMask, &e)) {
            answered = e.xproperty.atom == extents && readExtents(d, probe, extents, found);
            continue;
        }
        pollfd connection{ConnectionNumber(d), POLLIN, 0};
        poll(&connection, 1, pollMs);
    }
    XDestroyWindow(d, probe);
    XFlush(d);
    if (!answered) return std::nullopt;
    return found;
}

void FramingWatch::start(Fl_Window& window, Framed framed) {
    stop();
    fl_open_display();
    window_ = &window;
    framed_ = std::move(framed);
    mapped_ = false;
    if (watches().empty()) Fl::add_system_handler(see, nullptr);
    watches().push_back(this);
}

void FramingWatch::stop() {
    if (!window_) return;
    Fl::remove_timeout(check, this);
    std::vector<FramingWatch*>& all = watches();
    all.erase(std::find(all.begin(), all.end(), this));
    if (all.empty()) Fl::remove_system_handler(see);
    window_ = nullptr;
    framed_ = nullptr;
}

int FramingWatch::see(void* xevent, void*) {
    const XEvent& e = *static_cast<const XEvent*>(xevent);
    if (e.type != MapNotify && !(e.type == PropertyNotify && e.xproperty.atom == frameExtentsAtom()))
        return 0;
    for (FramingWatch* watch : watches()) {
        if (!watch->window_->shown() || e.xany.window != fl_xid(watch->window_)) continue;
        watch->mapped_ = watch->mapped_ || e.type == MapNotify;
        // FLTK learns where the window is from this event and those before
        // it: the frame is read once they are handled.
        if (watch->mapped_ && !Fl::has_timeout(check, watch)) Fl::add_timeout(0.0, check, watch);
    }
    return 0;  // FLTK handles the event as ever
}

void FramingWatch::check(void* watch) {
    FramingWatch& w = *static_cast<FramingWatch*>(watch);
    FrameExtents frame{0, 0, 0, 0};
    if (!w.window_->shown() || !readExtents(fl_display, fl_xid(w.window_), frameExtentsAtom(), frame))
        return;
    const Framed framed = std::move(w.framed_);
    w.stop();
    framed(frame);
}
