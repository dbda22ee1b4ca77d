#pragma once
// A group whose children are docked from the left at full height; the
// rectangle right of them is the free area for further children.
#include <FL/Fl_Group.H>

class DockPack : public Fl_Group {
public:
    DockPack(int x, int y, int w, int h, const char* label = nullptr);

    // Docks the widget at the left edge of the free area, as the first child.
    void insertAtFront(Fl_Widget* widget);

    int freeX() const { return freeX_; }
    int freeY() const { return freeY_; }
    int freeW() const { return freeW_; }
    int freeH() const { return freeH_; }

private:
    int freeX_, freeY_, freeW_, freeH_;
};
