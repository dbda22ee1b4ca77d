#include "gui/panekit/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "gui/label_markup.h"
#include "gui/panekit/exception_text.h"
#include "gui/panekit/text_wrap.h"

namespace {

// FLTK's box, measure for measure: margins, the icon, the least room for
// the text, the padding around the text and around a button's label, and
// the mark of the button that Enter presses.
constexpr int margin = 10;
constexpr int iconSize = 50;
constexpr int leastTextWidth = 340;
constexpr int leastTextHeight = 30;
constexpr int textPadding = 10;
constexpr int leastButtonHeight = 25;
constexpr int buttonPaddingWidth = 30;
constexpr int buttonPaddingHeight = 10;
constexpr int returnMarkWidth = 20;
constexpr Fl_Font textFont = FL_HELVETICA;
// FLTK's normal size, read when a box is built (a program may change it).
Fl_Fontsize textSize() { return FL_NORMAL_SIZE; }

// Beside the text: its padding, the icon and three margins.
constexpr int widthBesideText = textPadding + iconSize + 3 * margin;
constexpr int widestText = messageBoxMaxWidth - widthBesideText;
// Above and below it: its padding, three margins and a row of buttons.
constexpr int heightBesideText = textPadding + 3 * margin + leastButtonHeight;

// A tab stop every eight characters, as FLTK draws a label.
constexpr std::size_t tabStop = 8;
const char* const cutMark = "\u2026";

int openBoxes = 0;

std::vector<std::string>& errorsFromBoxes() {
    static std::vector<std::string> errors;
    return errors;
}

// The text as FLTK draws a label of it: tabs as spaces to the next stop,
// other control characters (a zero byte too) as ^ and a letter. Measured in
// this form, the wrapped lines are as wide as they are drawn.
std::string asDrawn(const std::string& text) {
    std::string out;
    std::size_t column = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += c;
            column = 0;
        } else if (c == '\t') {
            do {
                out += ' ';
            } while (++column % tabStop);
        } else if (byte < ' ' || byte == 0x7f) {
            out += '^';
            out += static_cast<char>(byte ^ 0x40);
            column += 2;
        } else {
            out += c;
            column += startsCharacter(c);
        }
    }
    return out;
}

// Measured in pieces: the X font library keeps a width in 16 bits, which a
// few thousand characters overflow. Past the widest line the sum stops.
constexpr std::size_t measuredPiece = 256;

int textWidth(std::string_view text) {
    double width = 0;
    while (!text.empty() && width <= widestText) {
        std::size_t piece = std::min(measuredPiece, text.size());
        while (piece < text.size() && !startsCharacter(text[piece])) ++piece;
        width += fl_width(text.data(), static_cast<int>(piece));
        text.remove_prefix(piece);
    }
    return static_cast<int>(std::ceil(width));
}

// The lines that the box shows: wrapped to its widest, and cut (the last
// line becoming a mark) where the box would outgrow its height.
std::string shownText(const std::string& text) {
    fl_font(textFont, textSize());
    const int lines = std::max(1, (messageBoxMaxHeight - heightBesideText) / fl_height());
    WrappedText wrapped = wrapText(asDrawn(text), widestText, static_cast<std::size_t>(lines), textWidth);
    if (wrapped.cut) wrapped.lines.back() = cutMark;
    std::string shown;
    for (std::size_t i = 0; i < wrapped.lines.size(); ++i) shown += (i ? "\n" : "") + wrapped.lines[i];
    return shown;
}

struct Answer {
    Fl_Window* box;
    bool chosen;
};

void answerWith(Fl_Widget*, void* data, bool chosen) {
    auto* answer = static_cast<Answer*>(data);
    answer->chosen = chosen;
    answer->box->hide();
}
void chooseDefault(Fl_Widget* w, void* data) { answerWith(w, data, true); }
void chooseOther(Fl_Widget* w, void* data) { answerWith(w, data, false); }

struct Extent {
    int w, h;
};

// The room a button takes for its label, as FLTK sizes its boxes' buttons.
Extent buttonRoom(const Fl_Button& button, int extraWidth) {
    fl_font(button.labelfont(), button.labelsize());
    int w = 0, h = 0;
    fl_measure(button.label(), w, h);
    return {w + buttonPaddingWidth + extraWidth, h + buttonPaddingHeight};
}

// Keeps the count of the boxes running, whatever ends the loop.
struct OpenBox {
    OpenBox() { ++openBoxes; }
    ~OpenBox() { --openBoxes; }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};

}  // namespace

bool runMessageBox(MessageKind kind, const std::string& text, const char* defaultLabel,
                   const char* otherLabel) {
    fl_beep(kind == MessageKind::alert ? FL_BEEP_MESSAGE : FL_BEEP_QUESTION);
    Fl::pushed(nullptr);  // a drag in progress ends here
    const std::string label = escapeAt(shownText(text));

    // Built outside any group that is being filled.
    Fl_Group* const filling = Fl_Group::current();
    Fl_Group::current(nullptr);
    Fl_Window box(1, 1);
    Answer answer{&box, false};
    Fl_Box icon(margin, margin, iconSize, iconSize, kind == MessageKind::alert ? "!" : "?");
    icon.box(FL_THIN_UP_BOX);
    icon.labelfont(FL_TIMES_BOLD);
    icon.labelsize(iconSize - margin);
    icon.color(FL_WHITE);
    icon.labelcolor(FL_BLUE);
    Fl_Box message(0, 0, 0, 0, label.c_str());
    message.labelfont(textFont);
    message.labelsize(textSize());
    message.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);  // the lines are broken already
    Fl_Return_Button defaultButton(0, 0, 0, 0, defaultLabel);
    defaultButton.callback(chooseDefault, &answer);
    std::unique_ptr<Fl_Button> other;
    if (otherLabel) {
        other = std::make_unique<Fl_Button>(0, 0, 0, 0, otherLabel);
        other->callback(chooseOther, &answer);
        // Escape answers with it, unless its label gives it a key of its own.
        if (!Fl_Widget::label_shortcut(otherLabel)) other->shortcut(FL_Escape);
    }
    box.end();
    Fl_Group::current(filling);

    fl_font(textFont, textSize());
    int textW = 0, textH = 0;
    fl_measure(label.c_str(), textW, textH);
    int messageW = std::max(textW + textPadding, leastTextWidth);
    const int messageH = std::max(textH + textPadding, leastTextHeight);
    const Extent defaultRoom = buttonRoom(defaultButton, returnMarkWidth);
    const Extent otherRoom = other ? buttonRoom(*other, 0) : Extent{0, 0};
    const int buttonH = std::max({leastButtonHeight, defaultRoom.h, otherRoom.h});
    const int innerW = std::max(messageW + margin + iconSize, defaultRoom.w + otherRoom.w - margin);
    messageW = innerW - margin - iconSize;
    const int boxW = innerW + 2 * margin;
    const int boxH = buttonH + 3 * margin + messageH;
    box.size(boxW, boxH);
    box.size_range(boxW, boxH, boxW, boxH);
    message.resize(2 * margin + iconSize, margin, messageW, messageH);
    const int buttonY = boxH - margin - buttonH;
    int right = boxW;
    if (other) {
        right -= otherRoom.w;
        other->resize(right, buttonY, otherRoom.w - margin, buttonH);
    }
    right -= defaultRoom.w;
    defaultButton.resize(right, buttonY, defaultRoom.w - margin, buttonH);

    box.callback(chooseOther, &answer);  // Escape, or the window closed
    box.set_modal();
    box.hotspot(&defaultButton);
    defaultButton.take_focus();
    // A grab (an open menu) would keep the box from its events.
    Fl_Window* const grabbed = Fl::grab();
    if (grabbed) Fl::grab(nullptr);
    box.show();
    {
        const OpenBox open;
        while (box.shown()) {
            try {
                Fl::wait();
            } catch (...) {
                errorsFromBoxes().push_back(exceptionText(std::current_exception()));
            }
        }
    }
    if (grabbed) Fl::grab(grabbed);
    return answer.chosen;
}

bool messageBoxOpen() { return openBoxes > 0; }

std::vector<std::string> takeErrorsFromBoxes() {
    std::vector<std::string> errors;
    errors.swap(errorsFromBoxes());
    return errors;
}
