#include "gui/markup_menu.h"

#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Item.H>

#include "gui/label_markup.h"

// Fl_Menu_::copy keeps the caller's text pointers, and add() drops empty
// labels and reads '/' and '&': add placeholders, then replace their texts
// (replace copies them into the menu).
void setMarkupItems(Fl_Menu_& menu, const std::vector<std::string>& labels) {
    menu.clear();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string placeholder = "item" + std::to_string(i);
        const int index = menu.add(placeholder.c_str());
        menu.replace(index, labels[i].c_str());
        const_cast<Fl_Menu_Item*>(menu.menu())[index].labeltype(markupLabelType());
    }
}
