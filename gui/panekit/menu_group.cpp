#include "gui/panekit/menu_group.h"

#include <FL/Fl_Image.H>

namespace {

constexpr int groupHeight = 32;
constexpr int margin = 2;          // bar inset in the group
constexpr int barHeight = 22;
constexpr int captionRoom = 26;    // group height beyond the caption's size
constexpr int groupSlack = 4;      // group width beyond the bar
// Fl_Menu_Bar lays its top-level items out from 6 pixels in, each 16
// pixels wider than its label.
constexpr int barLeadIn = 6;
constexpr int itemPadding = 16;
constexpr int rowSpacing = 2;
constexpr int rowCaptionRoom = 30;

}  // namespace

MenuGroup::MenuGroup(Fl_Group* parent, const char* caption, bool captionOnTop)
    : Fl_Group(0, margin, 0, groupHeight, caption),
      menuBar(margin, margin + margin, 0, barHeight) {
    end();
    resizable(nullptr);
    labelfont(labelfont() | FL_ITALIC);
    // Fl_Widget::resize: the group's own resize would scale the bar too.
    Fl_Widget::resize(x(), y(), w(), labelsize() + captionRoom);
    box(FL_BORDER_BOX);
    if (captionOnTop) {
        align(FL_ALIGN_INSIDE | FL_ALIGN_TOP);
        menuBar.position(menuBar.x(), y() + margin + labelsize());
    } else {
        align(FL_ALIGN_INSIDE | FL_ALIGN_BOTTOM);
    }
    if (parent) parent->add(this);
}

// The bar frees every item text it holds: give the icon items their own
// strings back first.
MenuGroup::~MenuGroup() {
    for (Fl_Multi_Label& both : iconLabels_) {
        const int size = menuBar.size();
        for (int i = 0; i < size; ++i) {
            Fl_Menu_Item* item = const_cast<Fl_Menu_Item*>(menuBar.menu()) + i;
            if (item->text == reinterpret_cast<const char*>(&both)) {
                item->text = both.labelb;
                item->labeltype(FL_NORMAL_LABEL);
            }
        }
    }
    remove(menuBar);
}

const Fl_Menu_Item* MenuGroup::addItem(const char* path, int shortcut, Fl_Callback* callback,
                                       void* userData) {
    const int index = menuBar.add(path, shortcut, callback, userData);
    fitWidth();
    return menuBar.menu() + index;
}

const Fl_Menu_Item* MenuGroup::addSubmenu(const char* label, const Fl_Image* icon) {
    const int index = menuBar.add(label, 0, nullptr, nullptr, FL_SUBMENU);
    Fl_Menu_Item* item = const_cast<Fl_Menu_Item*>(menuBar.menu()) + index;
    if (icon) {
        iconLabels_.emplace_back();
        Fl_Multi_Label& both = iconLabels_.back();
        both.labela = reinterpret_cast<const char*>(icon);
        both.typea = _FL_IMAGE_LABEL;
        both.labelb = item->label();
        both.typeb = FL_NORMAL_LABEL;
        both.label(item);
    }
    fitWidth();
    return item;
}

int MenuGroup::fitWidth() {
    int right = barLeadIn;
    for (const Fl_Menu_Item* item = menuBar.menu(); item && item->text; item = item->next())
        right += item->measure(nullptr, &menuBar) + itemPadding;
    menuBar.size(right, menuBar.h());
    Fl_Widget::resize(x(), y(), right + groupSlack, h());
    return w();
}

MenuWithGroups::MenuWithGroups(int x, int y, int w) : Fl_Pack(x, y, w, groupHeight) {
    end();
    type(Fl_Pack::HORIZONTAL);
    spacing(rowSpacing);
    Fl_Widget::resize(x, y, w, labelsize() + rowCaptionRoom);
}
