#pragma once
// Captioned menu bars standing side by side in a row.
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multi_Label.H>
#include <FL/Fl_Pack.H>

#include <list>

class Fl_Image;

class MenuGroup : public Fl_Group {
public:
    MenuGroup(Fl_Group* parent, const char* caption, bool captionOnTop);
    ~MenuGroup() override;

    // Path syntax of FLTK menus ("/" separates submenus). The item pointer
    // stays valid until the next item is added.
    const Fl_Menu_Item* addItem(const char* path, int shortcut, Fl_Callback* callback,
                                void* userData);
    // The icon, when given, is shown before the label; the caller keeps it alive.
    const Fl_Menu_Item* addSubmenu(const char* label, const Fl_Image* icon);
    // Fits the bar to its top-level items and the group to the bar; the new group width.
    int fitWidth();

    Fl_Menu_Bar menuBar;

private:
    std::list<Fl_Multi_Label> iconLabels_;
};

// A row of MenuGroups, 2 pixels apart.
class MenuWithGroups : public Fl_Pack {
public:
    MenuWithGroups(int x, int y, int w);
};
