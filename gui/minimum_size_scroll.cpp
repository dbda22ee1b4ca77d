#include "gui/minimum_size_scroll.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <typeinfo>

#include "gui/first_focus.h"

namespace {

// The events by which the user, or a check run by a button, moves the
// focus. Not a press: a button takes the focus when pressed, and moved then
// it would no longer be under the pointer when released.
bool movesFocusOnPurpose(int event) {
    return event == FL_KEYBOARD || event == FL_SHORTCUT || event == FL_RELEASE;
}

// FLTK tells no group that the focus moved inside it (the group that moves
// it by Tab takes the key itself), so the events are watched from outside.
// A move from a widget of the same window counts, and a key that gives the
// window's first focus. Not the first focus that a notch of the wheel
// gives, nor a release from no focus (a window gives the focus to its
// first widget after any release): the content stays where the user left
// it. Nor a move from another window.
int dispatchShowingFocus(int event, Fl_Window* window) {
    focusBeforeFirstNotch(event, window);
    if (!movesFocusOnPurpose(event)) return Fl::handle_(event, window);
    const Fl_Widget* before = Fl::focus();
    Fl_Widget_Tracker from(before ? before->top_window() : window);
    focusBeforeFirstKey(event, window);
    int used = Fl::handle_(event, window);
    if (!used && tabIntoWindow(event, window)) used = 1;
    Fl_Widget* focused = Fl::focus();
    if (!focused || focused == before || !from.widget() || focused->top_window() != from.widget())
        return used;
    if (!before && event == FL_RELEASE) return used;
    for (Fl_Widget* w = focused; w; w = w->parent())
        if (auto* scroll = dynamic_cast<MinimumSizeScroll*>(w)) scroll->showFocus();
    return used;
}

// The widget under the pointer, looked for through the plain groups that
// only lay out their children; null over no widget.
Fl_Widget* widgetUnderPointer(Fl_Group& group) {
    for (int i = group.children(); i--;) {
        Fl_Widget* child = group.child(i);
        if (!child->visible() || !Fl::event_inside(child)) continue;
        if (typeid(*child) == typeid(Fl_Group)) return widgetUnderPointer(*child->as_group());
        return child;
    }
    return nullptr;
}

struct WorkArea {
    int x, y, w, h;
};

// The work area of the screen that holds the window's centre.
WorkArea workAreaOf(const Fl_Window& w) {
    WorkArea a{};
    Fl::screen_work_area(a.x, a.y, a.w, a.h, w.x() + w.w() / 2, w.y() + w.h() / 2);
    return a;
}

// The largest window that the work area holds in that frame.
WindowSize roomIn(const WorkArea& area, const FrameExtents& frame) {
    return {std::max(1, area.w - frame.left - frame.right),
            std::max(1, area.h - frame.top - frame.bottom)};
}

// Where a window of that size starts along one direction, with the frame's
// near and far parts around it, to lie inside the area: as near as it can
// to where it is.
int placedWithin(int at, int size, int nearPart, int farPart, int areaStart, int areaSize) {
    return std::max(areaStart + nearPart, std::min(at, areaStart + areaSize - farPart - size));
}

}  // namespace

MinimumSizeScroll::MinimumSizeScroll(Fl_Window& window, WindowSize minimum)
    : Fl_Scroll(0, 0, window.w(), window.h()),
      content_(0, 0, window.w(), window.h()),
      minimum_(minimum) {
    window.size_range(minimum.w, minimum.h);
    if (!Fl::event_dispatch()) Fl::event_dispatch(dispatchShowingFocus);
    // The content scales as a whole: every child keeps its share of it.
    content_.resizable(&content_);
}

void MinimumSizeScroll::fitWorkArea() {
    Fl_Window& w = *window();
    if (w.shown()) return;
    framing_.stop();
    const std::optional<FrameExtents> frame = newWindowFrameExtents();
    const WindowSize room = roomIn(workAreaOf(w), frame.value_or(FrameExtents{0, 0, 0, 0}));
    limitMinimumTo(room);
    // FLTK moves a window that fits onto the screen when it is shown.
    if (w.w() > room.w || w.h() > room.h)
        w.size(std::min(w.w(), room.w), std::min(w.h(), room.h));
    if (!frame) framing_.start(w, [this](const FrameExtents& framed) { fitFramed(framed); });
}

void MinimumSizeScroll::limitMinimumTo(WindowSize room) {
    // A minimum beyond the screen holds a stacking manager's window past
    // its edge; below the minimum the content scrolls.
    window()->size_range(std::min(minimum_.w, room.w), std::min(minimum_.h, room.h));
}

void MinimumSizeScroll::fitFramed(const FrameExtents& frame) {
    Fl_Window& w = *window();
    const WorkArea area = workAreaOf(w);
    const WindowSize room = roomIn(area, frame);
    limitMinimumTo(room);
    // Moved and shrunk no more than brings the frame inside the work area,
    // so not at all when it is inside: one request, which the manager may
    // refuse, and which is never repeated.
    const int W = std::min(w.w(), room.w), H = std::min(w.h(), room.h);
    w.resize(placedWithin(w.x(), W, frame.left, frame.right, area.x, area.w),
             placedWithin(w.y(), H, frame.top, frame.bottom, area.y, area.h), W, H);
}

void MinimumSizeScroll::endContent() {
    content_.end();
    end();
}

WindowSize MinimumSizeScroll::shownSize() const {
    // Each bar takes room from the other direction, which may then need its
    // bar too: the same rule that the scroll follows when it draws them.
    const int bar = scrollbar_size() ? scrollbar_size() : Fl::scrollbar_size();
    bool across = w() < minimum_.w;
    bool down = h() < minimum_.h;
    if (down && !across) across = w() - bar < minimum_.w;
    if (across && !down) down = h() - bar < minimum_.h;
    return {w() - (down ? bar : 0), h() - (across ? bar : 0)};
}

void MinimumSizeScroll::resize(int x, int y, int w, int h) {
    Fl_Scroll::resize(x, y, w, h);  // moves the content along, keeping its scroll position
    const WindowSize shown = shownSize();
    const int contentW = std::max(minimum_.w, shown.w);
    const int contentH = std::max(minimum_.h, shown.h);
    content_.resize(x - xposition(), y - yposition(), contentW, contentH);
    // Keep what was in view as far as the new size lets it stay.
    scrollWithin(xposition(), yposition());
    redraw();
}

void MinimumSizeScroll::scrollWithin(int left, int top) {
    const WindowSize shown = shownSize();
    left = std::clamp(left, 0, content_.w() - shown.w);
    top = std::clamp(top, 0, content_.h() - shown.h);
    if (left != xposition() || top != yposition()) scroll_to(left, top);
}

void MinimumSizeScroll::draw() {
    // Fl_Scroll copies what stays in view and draws the strip that comes
    // into view through the content as a whole, which clears the content's
    // note of its changed children: one that changed outside the strip (the
    // field that lost the focus) would keep its old pixels. Then everything
    // is drawn (clear_damage sets the bits to the value given).
    const bool scrolled = damage() & FL_DAMAGE_SCROLL;
    if (scrolled && content_.damage()) clear_damage(damage() | FL_DAMAGE_ALL);
    const bool copied = scrolled && !(damage() & FL_DAMAGE_ALL);
    Fl_Scroll::draw();
    if (copied) redrawFocusFrame();
}

void MinimumSizeScroll::redrawFocusFrame() {
    // FLTK cuts a frame where the window ends before X dots it, so the
    // dots of a focused widget cut by the edge follow its place: copied
    // along by a scroll, they are no longer those of a fresh frame.
    Fl_Widget* focused = Fl::focus();
    if (!focused || focused == &content_ || !content_.contains(focused) || !focused->visible_r())
        return;
    int X, Y, W, H;
    bbox(X, Y, W, H);
    fl_push_clip(X, Y, W, H);
    draw_child(*focused);
    fl_pop_clip();
}

int MinimumSizeScroll::handle(int event) {
    if (event != FL_MOUSEWHEEL) return Fl_Scroll::handle(event);
    // A group offers the wheel to its other children too when the one under
    // the pointer leaves it: the help page would scroll under the fields.
    if (Fl_Widget* under = widgetUnderPointer(content_))
        if (under->handle(event)) return 1;
    for (Fl_Scrollbar* bar : {&scrollbar, &hscrollbar})
        if (bar->visible() && bar->handle(event)) return 1;
    return 0;
}

void MinimumSizeScroll::showFocus() {
    const Fl_Widget* focused = Fl::focus();
    if (!focused || focused == &content_ || !content_.contains(focused)) return;
    const WindowSize shown = shownSize();
    // The offset that brings the widget in view along one direction; when
    // it is larger than the view, its near edge.
    auto into = [](int offset, int start, int size, int viewStart, int viewSize) {
        int by = std::max(0, start + size - (viewStart + viewSize));
        if (start - by < viewStart) by = start - viewStart;
        return offset + by;
    };
    scrollWithin(into(xposition(), focused->x(), focused->w(), x(), shown.w),
                 into(yposition(), focused->y(), focused->h(), y(), shown.h));
}
