#include "gui/panekit/edit_menus.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Text_Editor.H>
#include <libintl.h>

#include "gui/panekit/translations.h"

namespace {

// FLTK's clipboard number for the cut-and-paste buffer (0 is the selection).
constexpr int clipboard = 1;

Fl_Text_Editor* editorOf(void* data) { return static_cast<Fl_Text_Editor*>(data); }
Fl_Input* inputOf(void* data) { return static_cast<Fl_Input*>(data); }

struct Item {
    const char* label;
    int shortcut;
    Fl_Callback* editor;
    Fl_Callback* input;
};

const Item items[] = {
    {"Cu&t", FL_CTRL + 'x', editorCutCallback, inputCutCallback},
    {"&Copy", FL_CTRL + 'c', editorCopyCallback, inputCopyCallback},
    {"&Paste", FL_CTRL + 'v', editorPasteCallback, inputPasteCallback},
    {"Delete", FL_Delete, editorDeleteCallback, inputDeleteCallback},
    {"Clear", 0, editorClearCallback, inputClearCallback},
    {"&Undo", FL_CTRL + 'z', editorUndoCallback, inputUndoCallback},
};

// Texts only for the catalogue template; the table above holds the msgids.
[[maybe_unused]] void itemLabelsForCatalogue() {
    (void)dgettext(panekitDomain, "Cu&t");
    (void)dgettext(panekitDomain, "&Copy");
    (void)dgettext(panekitDomain, "&Paste");
    (void)dgettext(panekitDomain, "Delete");
    (void)dgettext(panekitDomain, "Clear");
    (void)dgettext(panekitDomain, "&Undo");
}

// A menu with the six items, over the field and in no group yet.
EditPopupMenu* newMenu(Fl_Widget* field, bool forEditor) {
    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    auto* menu = new EditPopupMenu(field, field->x(), field->y(), field->w(), field->h());
    Fl_Group::current(saved);
    for (const Item& item : items)
        menu->add(dgettext(panekitDomain, item.label), item.shortcut,
                  forEditor ? item.editor : item.input, field);
    menu->callback(editMenuPopupCallback);
    return menu;
}

// FLTK 1.3's editor moves only its scroll bars when it is resized. This
// hidden widget, after the editor in the editor's group, is resized right
// after it whenever the group lays out its children, and keeps the menu
// over the whole editor.
class MenuFollower : public Fl_Widget {
public:
    MenuFollower(Fl_Widget* editor, Fl_Widget* menu)
        : Fl_Widget(0, 0, 0, 0), editor_(editor), menu_(menu) {
        clear_visible();
    }
    void resize(int x, int y, int w, int h) override {
        Fl_Widget::resize(x, y, w, h);
        Fl_Widget* editor = editor_.widget();
        Fl_Widget* menu = menu_.widget();
        if (editor && menu && menu->parent() == editor)
            menu->resize(editor->x(), editor->y(), editor->w(), editor->h());
    }

protected:
    void draw() override {}

private:
    Fl_Widget_Tracker editor_, menu_;
};

}  // namespace

EditPopupMenu::EditPopupMenu(Fl_Widget* target, int x, int y, int w, int h)
    : Fl_Menu_Button(x, y, w, h), target_(target) {
    type(POPUP3);
}

int EditPopupMenu::handle(int event) {
    if (event == FL_SHORTCUT && Fl::focus() != target_) return 0;
    const int handled = Fl_Menu_Button::handle(event);
    value(static_cast<const Fl_Menu_Item*>(nullptr));
    return handled;
}

// The editor is a group: the menu is its own child, over the whole editor
// (FLTK 1.3 places children in window coordinates).
Fl_Menu_Button* attachEditorEditMenu(Fl_Text_Editor* editor) {
    EditPopupMenu* menu = newMenu(editor, true);
    editor->add(menu);
    if (Fl_Group* group = editor->parent())  // insert() takes it from any group it joined
        group->insert(*new MenuFollower(editor, menu), group->find(editor) + 1);
    return menu;
}

// An input has no children: the menu lies over it, after it in its group.
Fl_Menu_Button* attachInputEditMenu(Fl_Input* input) {
    EditPopupMenu* menu = newMenu(input, false);
    if (Fl_Group* group = input->parent()) group->insert(*menu, group->find(input) + 1);
    return menu;
}

void editMenuPopupCallback(Fl_Widget* widget, void*) {
    auto* menu = static_cast<Fl_Menu_*>(widget);
    if (const Fl_Menu_Item* item = menu->mvalue())
        if (item->callback()) item->do_callback(widget, item->user_data());
    menu->value(static_cast<const Fl_Menu_Item*>(nullptr));
}

void editorCutCallback(Fl_Widget*, void* e) { Fl_Text_Editor::kf_cut(0, editorOf(e)); }
void editorCopyCallback(Fl_Widget*, void* e) { Fl_Text_Editor::kf_copy(0, editorOf(e)); }
void editorPasteCallback(Fl_Widget*, void* e) {
    Fl_Text_Editor::kf_paste(0, editorOf(e));
    editorOf(e)->take_focus();
}
void editorDeleteCallback(Fl_Widget*, void* e) {
    Fl_Text_Editor::kf_delete(0, editorOf(e));
    editorOf(e)->take_focus();
}
void editorClearCallback(Fl_Widget*, void* e) {
    if (Fl_Text_Buffer* buffer = editorOf(e)->buffer()) buffer->text("");
    editorOf(e)->take_focus();
}
void editorUndoCallback(Fl_Widget*, void* e) {
    Fl_Text_Editor::kf_undo(0, editorOf(e));
    editorOf(e)->take_focus();
}

void inputCutCallback(Fl_Widget*, void* i) {
    Fl_Input* input = inputOf(i);
    if (input->position() == input->mark()) return;
    input->copy(clipboard);
    input->cut();
}
void inputCopyCallback(Fl_Widget*, void* i) { inputOf(i)->copy(clipboard); }
void inputPasteCallback(Fl_Widget*, void* i) {
    Fl::paste(*inputOf(i), clipboard);
    inputOf(i)->take_focus();
}
void inputDeleteCallback(Fl_Widget*, void* i) {
    Fl_Input* input = inputOf(i);
    if (input->position() != input->mark()) input->cut();
    input->take_focus();
}
void inputClearCallback(Fl_Widget*, void* i) {
    inputOf(i)->value("");
    inputOf(i)->take_focus();
}
void inputUndoCallback(Fl_Widget*, void* i) {
    inputOf(i)->undo();
    inputOf(i)->take_focus();
}
