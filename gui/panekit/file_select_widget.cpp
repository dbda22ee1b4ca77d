/*
 * Builds a file-name field with a browse button at its right, and a modal dialog that wraps one
 * above OK and Cancel. The members are constructed while the group is open, so both join it as
 * children; the destructor takes them out again before they are destroyed as members. askFileName
 * lays out the window, wires OK and Cancel to makeExecReturn, and reads the field only when exec
 * returns true.
 */
#include "gui/panekit/file_select_widget.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Window.H>

#include "gui/panekit/edit_menus.h"
#include "gui/panekit/library_icons.h"
#include "gui/panekit/modal_exec.h"
#include "gui/panekit/ok_cancel_group.h"

namespace {

// Pixel sizes: the browse button, the gap before it, the dialog width, a field's height, the
// margin around the field, and the room kept for a caption.
constexpr int buttonWidth = 22;
constexpr int buttonGap = 2;
constexpr int dialogWidth = 300;
constexpr int fieldHeight = 22;
constexpr int inset = 5;
constexpr int captionHeight = 40;

}  // namespace

// The input leaves room for the gap and the button; for example, w = 290 gives a 266-wide input
// and a button at x + 268, 22 wide.
FileSelectWidget::FileSelectWidget(int x, int y, int w, int h, const char* chooserMessage,
                                   const char* pattern, const char* initialName,
                                   const char* label)
    : Fl_Group(x, y, w, h, label),
      input(x, y, w - buttonWidth - buttonGap, h),
      browseButton(x + w - buttonWidth, y, buttonWidth, h),
      chooserMessage(chooserMessage),
      pattern(pattern) {
    // end() keeps later widgets out of this group, and resizable(input) lets a wider group stretch
    // only the field, never the button.
    end();
    resizable(input);
    browseButton.image(const_cast<Fl_Image*>(libraryIcon("img_open")));
    browseButton.callback(browseCallback, this);
    input.value(initialName);
    attachInputEditMenu(&input);  // lies between the input and the button
}

FileSelectWidget::~FileSelectWidget() {
    remove(browseButton);
    remove(input);
}

// fl_file_chooser returns null when cancelled, so the current name stays; a relative flag of 0
// asks it for an absolute path.
void FileSelectWidget::browse() {
    if (const char* name = fl_file_chooser(chooserMessage, pattern, input.value(), 0))
        input.value(name);
}

void FileSelectWidget::browseCallback(Fl_Widget*, void* self) {
    static_cast<FileSelectWidget*>(self)->browse();
}

void fileNameOkCallback(Fl_Widget*, void* window) {
    makeExecReturn(static_cast<Fl_Window*>(window), true);
}

void fileNameCancelCallback(Fl_Widget*, void* window) {
    makeExecReturn(static_cast<Fl_Window*>(window), false);
}

// With a caption the window is 100 high, the field at y = 45 and the buttons at y = 73; without
// one it is 60 high, the field at y = 5 and the buttons at y = 33.
std::string askFileName(const char* title, const char* chooserMessage, const char* pattern,
                        const char* initialName, const char* caption) {
    const bool captioned = caption != nullptr;
    const int top = captioned ? captionHeight + inset : inset;
    Fl_Window window(dialogWidth, captioned ? 100 : 60, title);
    FileSelectWidget file(inset, top, dialogWidth - 2 * inset, fieldHeight, chooserMessage,
                          pattern, initialName, nullptr);
    window.begin();
    // Without a caption this is a hidden 1-pixel strip just under the field, still the window's
    // resizable.
    Fl_Box captionBox(0, captioned ? 0 : fieldHeight + 1, dialogWidth, captioned ? captionHeight : 1);
    if (captioned) {
        captionBox.label(caption);
        captionBox.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        captionBox.box(FL_FLAT_BOX);
    } else {
        captionBox.hide();
    }
    window.resizable(captionBox);
    OKCancelGroup buttons(inset, top + fieldHeight + 6, dialogWidth - 2 * inset, fieldHeight);
    window.end();
    buttons.okButton.callback(fileNameOkCallback, &window);
    buttons.cancelButton.callback(fileNameCancelCallback, &window);
    // Closing the window by any means other than OK leaves exec's result false, so the name is
    // discarded and an empty string returned.
    const bool accepted = exec(window, nullptr, false);
    return accepted ? std::string(file.input.value()) : std::string();
}
