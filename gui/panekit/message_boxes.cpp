/*
 * Routes alerts and yes/no questions through replaceable handlers held in function-local statics,
 * by default the message boxes of message_box.h. Each public call runs its handler inside
 * keepingFocus, which remembers the focused widget and gives it the focus back afterwards if it
 * still exists. Then it shows, one alert each, the exception texts that callbacks let out while
 * boxes were open.
 */
#include "gui/panekit/message_boxes.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>

#include <cstdarg>
#include <cstdio>
#include <type_traits>
#include <vector>

#include "gui/panekit/message_box.h"

namespace {

void defaultAlert(const std::string& text) { runMessageBox(MessageKind::alert, text, fl_close); }

bool defaultQuestion(const std::string& text) {
    return runMessageBox(MessageKind::question, text, fl_yes, fl_no);
}

AlertHandler& alertHandler() {
    static AlertHandler handler = defaultAlert;
    return handler;
}

QuestionHandler& questionHandler() {
    static QuestionHandler handler = defaultQuestion;
    return handler;
}

// What callbacks let out while boxes were open, each in an alert of its
// own once the last box has closed; alerts that more errors interrupt are
// followed by those in turn.
void showErrorsFromBoxes() {
    // Inside a nested box the errors wait, so only the call that closes the last box shows them.
    if (messageBoxOpen()) return;
    for (std::vector<std::string> errors = takeErrorsFromBoxes(); !errors.empty();
         errors = takeErrorsFromBoxes())
        for (const std::string& error : errors) alertHandler()(error);
}

// The focus is lost when a message box closes; give it back.
template <class Show>
auto keepingFocus(Show show) {
    // The tracker goes null if the widget is deleted while the box is open, so restore then skips
    // it.
    Fl_Widget_Tracker focused(Fl::focus());
    auto restore = [&] {
        if (focused.widget() && Fl::focus() != focused.widget()) focused.widget()->take_focus();
    };
    // Either form of show is accepted: a void one returns nothing, and any other passes its result
    // through after the focus is restored.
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
    // An empty std::function would throw when called, so an empty handler puts the default back.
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
    // The first pass only measures and consumes args, so the copy feeds the second. For example,
    // "%d files" with 12 needs 8 characters and a 9-byte buffer; a negative size leaves an empty
    // text.
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> buffer(size > 0 ? size + 1 : 1, '\0');
    if (size > 0) std::vsnprintf(buffer.data(), buffer.size(), format, again);
    va_end(again);
    alertText(buffer.data());
}

void alertText(const std::string& text) {
    keepingFocus([&] {
        alertHandler()(text);
        showErrorsFromBoxes();
    });
}

bool askYesNo(const std::string& text) {
    return keepingFocus([&] {
        const bool yes = questionHandler()(text);
        showErrorsFromBoxes();
        return yes;
    });
}
