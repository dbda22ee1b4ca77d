#include "gui/markup_tooltip.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "gui/label_markup.h"

namespace {

// Below the pointer, clear of its arrow, as FLTK places its own tooltips.
constexpr int pointerClearance = 20;

MarkupStyle tooltipStyle() {
    return {Fl_Tooltip::font(), Fl_Tooltip::size(), Fl_Tooltip::textcolor()};
}

class TooltipWindow : public Fl_Menu_Window {
public:
    TooltipWindow() : Fl_Menu_Window(1, 1) {
        set_override();
        set_tooltip_window();
        end();
    }
    std::string text;

protected:
    void draw() override { drawMarkupTooltip(text, 0, 0, w(), h()); }
};

struct TooltipState {
    const Fl_Widget* owner = nullptr;  // only compared: it may be gone by now
    std::string text;
    TooltipWindow* window = nullptr;  // made on first use, kept for the run
};

TooltipState& state() {
    static TooltipState s;
    return s;
}

void showTooltip(void*);

void hideTooltip() {
    TooltipState& s = state();
    Fl::remove_timeout(showTooltip);
    s.owner = nullptr;
    s.text.clear();
    if (s.window) s.window->hide();
}

void showTooltip(void*) {
    TooltipState& s = state();
    if (s.text.empty() || !Fl_Tooltip::enabled()) return;
    int w = 0, h = 0;
    markupTooltipSize(s.text, w, h);
    if (!s.window) {
        // Never a child of whatever group is being built.
        Fl_Group* building = Fl_Group::current();
        Fl_Group::current(nullptr);
        s.window = new TooltipWindow;
        Fl_Group::current(building);
    }
    s.window->text = s.text;
    const int px = Fl::event_x_root(), py = Fl::event_y_root();
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_xywh(sx, sy, sw, sh, px, py);
    int x = std::max(sx, std::min(px, sx + sw - w));
    int y = py + pointerClearance;
    if (y + h > sy + sh) y = std::max(sy, py - h - pointerClearance / 2);
    s.window->resize(x, y, w, h);
    s.window->show();
    s.window->redraw();
}

// FLTK's tooltip hooks: the pointer entered a widget, or left the last one.
void enterWidget(Fl_Widget* widget) {
    const Fl_Widget* owner = widget;
    while (owner && !owner->tooltip()) owner = owner->parent();
    TooltipState& s = state();
    if (owner && owner == s.owner && s.text == owner->tooltip()) return;
    hideTooltip();
    if (!owner) return;
    s.owner = owner;
    s.text = owner->tooltip();
    Fl::add_timeout(Fl_Tooltip::delay(), showTooltip);
}

void exitWidget(Fl_Widget*) { hideTooltip(); }

}  // namespace

void setMarkupTooltip(Fl_Widget& widget, const std::string& markup) {
    // The first tooltip installs FLTK's own hooks, once; ours replace them.
    widget.copy_tooltip(markup.c_str());
    Fl_Tooltip::enter = enterWidget;
    Fl_Tooltip::exit = exitWidget;
}

void markupTooltipSize(const std::string& markup, int& w, int& h) {
    measureMarkup(markup, tooltipStyle(), w, h, Fl_Tooltip::wrap_width());
    w += 2 * Fl_Tooltip::margin_width();
    h += 2 * Fl_Tooltip::margin_height();
}

void drawMarkupTooltip(const std::string& markup, int x, int y, int w, int h) {
    fl_draw_box(FL_BORDER_BOX, x, y, w, h, Fl_Tooltip::color());
    const int mw = Fl_Tooltip::margin_width(), mh = Fl_Tooltip::margin_height();
    drawMarkup(markup, x + mw, y + mh, w - 2 * mw, h - 2 * mh,
               FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP, tooltipStyle());
}

const std::string& currentMarkupTooltip() { return state().text; }

bool markupTooltipShown() { return state().window && state().window->visible(); }
