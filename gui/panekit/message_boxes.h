#pragma once
// Alert and question boxes behind replaceable handlers, so tests can answer
// them. Handlers get the text as it should read; the default ones show the
// boxes of message_box.h. Exceptions that callbacks let out while those are
// open are shown in alerts of their own once they have closed.
#include <functional>
#include <string>

using AlertHandler = std::function<void(const std::string& text)>;
// Returns true for Yes.
using QuestionHandler = std::function<bool(const std::string& text)>;

// Each returns the handler it replaced; an empty handler restores the default.
AlertHandler setAlertHandler(AlertHandler handler);
QuestionHandler setQuestionHandler(QuestionHandler handler);

// printf-style alert; the focus is given back to the widget that had it.
void alertf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text is shown as written, never read as a format.
void alertText(const std::string& text);
// Question box with the buttons No and Yes; true for Yes.
bool askYesNo(const std::string& text);
