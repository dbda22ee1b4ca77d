#pragma once
// A modal message box that looks and answers like FLTK's alert and question
// boxes (an icon, the text, one or two buttons; Enter presses the default
// button, Escape or closing the window the other answer) with two
// differences. It never grows wider than a 1024-pixel screen: longer lines
// wrap at spaces, inside over-long words when they must. And its loop keeps
// what a callback lets out while it is open: the box stays whole, and the
// texts of those exceptions wait to be shown once it has closed. (FLTK's own
// boxes are left showing, and every later one silently suppressed, when an
// exception passes through their loop.)
#include <string>
#include <vector>

// The box's largest width, its frame left out.
constexpr int messageBoxMaxWidth = 1000;
// Its largest height: the text is cut after the lines that fit a
// 1024 x 768 screen.
constexpr int messageBoxMaxHeight = 700;

enum class MessageKind { alert, question };

// Runs the box until it is answered. defaultLabel is the button that Enter
// presses; otherLabel, when given, stands at the right. True when the
// default button was chosen.
bool runMessageBox(MessageKind kind, const std::string& text, const char* defaultLabel,
                   const char* otherLabel = nullptr);

// True while a box runs (boxes may open inside one another).
bool messageBoxOpen();

// The texts of the exceptions let out inside boxes' loops, oldest first; the
// list is emptied.
std::vector<std::string> takeErrorsFromBoxes();
