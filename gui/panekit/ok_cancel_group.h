#pragma once
// A row with the OK and Cancel buttons at its right end; the owner sets
// their callbacks. Labels are FLTK's button texts when the row is built,
// so initTranslations must run first.
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

class OKCancelGroup : public Fl_Group {
public:
    OKCancelGroup(int x, int y, int w, int h);
    ~OKCancelGroup() override;

    Fl_Button okButton;
    Fl_Button cancelButton;
    Fl_Box spacer;  // invisible; takes the free width on the left
};
