#pragma once
// A file-name field with a browse button, and a small modal dialog around it.
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include <string>

class FileSelectWidget : public Fl_Group {
public:
    // chooserMessage and pattern are stored, not copied.
    FileSelectWidget(int x, int y, int w, int h, const char* chooserMessage, const char* pattern,
                     const char* initialName, const char* label);
    ~FileSelectWidget() override;

    // Opens the file chooser on the current name; a chosen name replaces it.
    void browse();
    static void browseCallback(Fl_Widget*, void* self);

    Fl_Input input;
    Fl_Button browseButton;
    const char* chooserMessage;
    const char* pattern;
};

// Asks for a file name in a modal window; empty when cancelled or closed.
// caption may be null.
std::string askFileName(const char* title, const char* chooserMessage, const char* pattern,
                        const char* initialName, const char* caption);

void fileNameOkCallback(Fl_Widget*, void* window);
void fileNameCancelCallback(Fl_Widget*, void* window);
