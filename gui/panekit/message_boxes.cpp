#include "gui/panekit/message_boxes.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>

#include <cstdarg>
#include <type_traits>
#include <cstdio>
#include <vector>

#include "gui/label_markup.h"

namespace {

void defaultAlert(const std::string& text) { fl_alert("%s", escapeAt(text).c_str()); }

bool defaultQuestion(const std::string& text) {
    return fl_choice("%s", fl_no, fl_yes, nullptr, escapeAt(text).c_str()) == 1;
}

AlertHandler& alertHandler() {
    static AlertHandler handler = defaultAlert;
    return handler;
}

QuestionHandler& questionHandler() {
    static QuestionHandler handler = defaultQuestion;
    return handler;
}

// The focus is lost when a message box closes; give it back.
template <class Show>
auto keepingFocus(Show show) {
    Fl_Widget_Tracker focused(Fl::focus());
    auto restore = [&] {
        if (focused.widget() && Fl::focus() != focused.widget()) focused.widget()->take_focus();
    };
    if constexpr (std::is_void_v<decltype(show())>) {
        show();
        restore();
    } else {
        auto result = show();
        restore();
        return result;
    }
}

}  // namespace

AlertHandler setAlertHandler(AlertHandler handler) {
    AlertHandler old = alertHandler();
    alertHandler() = handler ? std::move(handler) : AlertHandler(defaultAlert);
    return old;
}

QuestionHandler setQuestionHandler(QuestionHandler handler) {
    QuestionHandler old = questionHandler();
    questionHandler() = handler ? std::move(handler) : QuestionHandler(defaultQuestion);
    return old;
}

void alertf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> buffer(size > 0 ? size + 1 : 1, '\0');
    if (size > 0) std::vsnprintf(buffer.data(), buffer.size(), format, again);
    va_end(again);
    alertText(buffer.data());
}

void alertText(const std::string& text) {
    keepingFocus([&] { alertHandler()(text); });
}

bool askYesNo(const std::string& text) {
    return keepingFocus([&] { return questionHandler()(text); });
}
