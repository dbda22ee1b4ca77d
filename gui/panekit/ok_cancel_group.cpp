#include "gui/panekit/ok_cancel_group.h"

#include <FL/fl_ask.H>

#include <algorithm>

namespace {

constexpr int buttonWidth = 80;
constexpr int buttonGap = 5;
constexpr int spacerHeight = 22;

}  // namespace

// Laid out like a row packed from the right: Cancel at the right edge, OK
// just left of it, the spacer (the resizable child) over the rest.
OKCancelGroup::OKCancelGroup(int x, int y, int w, int h)
    : Fl_Group(x, y, w, h),
      okButton(x + w - 2 * buttonWidth - buttonGap, y, buttonWidth, h, fl_ok),
      cancelButton(x + w - buttonWidth, y, buttonWidth, h, fl_cancel),
      spacer(x, y, std::max(0, w - 2 * buttonWidth - 2 * buttonGap), spacerHeight) {
    end();
    // Members joined the group in declaration order; the row's order is
    // spacer, OK, Cancel.
    remove(spacer);
    insert(spacer, 0);
    spacer.hide();
    resizable(spacer);
}

// The members are not the group's to delete.
OKCancelGroup::~OKCancelGroup() {
    remove(cancelButton);
    remove(okButton);
    remove(spacer);
}
