#pragma once
// Right-button edit menus (cut, copy, paste, delete, clear, undo) for text
// fields. The menu lies over its field, as the editor's own child or as a
// later sibling of an input, so it sees the right button first and passes
// every other press on.
#include <FL/Fl_Menu_Button.H>

class Fl_Input;
class Fl_Text_Editor;

// A right-button pop-up that answers its shortcuts only while its field has
// the focus, and never keeps an item marked.
class EditPopupMenu : public Fl_Menu_Button {
public:
    EditPopupMenu(Fl_Widget* target, int x, int y, int w, int h);
    int handle(int event) override;
    Fl_Widget* target() const { return target_; }

private:
    Fl_Widget* target_;
};

Fl_Menu_Button* attachEditorEditMenu(Fl_Text_Editor* editor);
Fl_Menu_Button* attachInputEditMenu(Fl_Input* input);

// The menu's own callback: runs the chosen item's callback, then clears the choice.
void editMenuPopupCallback(Fl_Widget* menu, void* data);

void editorCutCallback(Fl_Widget*, void* editor);
void editorCopyCallback(Fl_Widget*, void* editor);
void editorPasteCallback(Fl_Widget*, void* editor);
void editorDeleteCallback(Fl_Widget*, void* editor);
void editorClearCallback(Fl_Widget*, void* editor);
void editorUndoCallback(Fl_Widget*, void* editor);

void inputCutCallback(Fl_Widget*, void* input);
void inputCopyCallback(Fl_Widget*, void* input);
void inputPasteCallback(Fl_Widget*, void* input);
void inputDeleteCallback(Fl_Widget*, void* input);
void inputClearCallback(Fl_Widget*, void* input);
void inputUndoCallback(Fl_Widget*, void* input);
