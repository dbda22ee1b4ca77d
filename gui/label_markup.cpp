/*
 * Turns markup text into lines of styled runs and measures or draws them with FLTK. parseMarkup
 * splits the text at newlines and commands into runs of one style each. layout selects each run's
 * font to place it, word-wrapping greedily when asked, and records each line's width, height and
 * descent. measureMarkup, fittingSize and drawMarkup all go through layout and put back the font
 * that was current before. Symbols are looked up by name in a registry, and a label type
 * registered with FLTK sends widget labels through drawMarkup and measureMarkup.
 */
#include "gui/label_markup.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cctype>
#include <map>

#include "gui/suit_symbols_font.h"

namespace {

// The sixteen built-in faces come in groups of four: regular, bold, italic,
// bold italic; the low two bits pick the variant.
constexpr Fl_Font builtinFaceCount = 16;
// Masking with these two bits keeps a font's variant across a face change:
// FL_HELVETICA_BOLD_ITALIC (3) & 3 is 3, and FL_COURIER (4) + 3 gives FL_COURIER_BOLD_ITALIC.
constexpr Fl_Font variantBits = FL_BOLD | FL_ITALIC;

// A function-local static, so the map exists on the first registration or lookup whenever that
// call comes; names map to borrowed pointers.
std::map<std::string, const MarkupSymbol*>& symbolRegistry() {
    static std::map<std::string, const MarkupSymbol*> registry;
    return registry;
}

// -1 marks a character that is not a hex digit; parseColour rejects the whole colour on it.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "@C" followed by 3 or 6 hex digits and ";": the colour, or false.
bool parseColour(const std::string& digits, Fl_Color& colour) {
    // The colour is written only after every digit has parsed, so a bad code leaves style.color
    // unchanged.
    if (digits.size() != 3 && digits.size() != 6) return false;
    int v[6];
    for (std::size_t i = 0; i < digits.size(); ++i)
        if ((v[i] = hexValue(digits[i])) < 0) return false;
    // Three digits are widened by multiplying by 17: "F80" gives 255, 136, 0, the same as
    // "ff8800".
    if (digits.size() == 3)
        colour = fl_rgb_color(uchar(v[0] * 17), uchar(v[1] * 17), uchar(v[2] * 17));
    else
        colour = fl_rgb_color(uchar(v[0] * 16 + v[1]), uchar(v[2] * 16 + v[3]),
                              uchar(v[4] * 16 + v[5]));
    return true;
}

// Applies the command between "@" and ";"; false when it is none of ours.
bool applyCommand(const std::string& name, const MarkupStyle& initial, MarkupStyle& style) {
    // "n" goes back to the style the draw or measure call began with, not to the previous one.
    if (name == "n") {
        style = initial;
    } else if (name == "b") {
        // Only the 16 built-in faces have a bold variant at FL_BOLD; other fonts are left
        // unchanged.
        if (style.font < builtinFaceCount) style.font |= FL_BOLD;
    } else if (name == "f") {
        // Built-in faces keep their bold or italic bits on Courier; any other font becomes plain
        // Courier.
        style.font = FL_COURIER + (style.font < builtinFaceCount ? (style.font & variantBits) : 0);
    } else if (name.size() > 1 && name[0] == 'C' && parseColour(name.substr(1), style.color)) {
    } else if (const MarkupSymbol* symbol = findMarkupSymbol(name)) {
        // A C followed by something that is not a colour falls through to here, so a symbol may
        // still use such a name.
        symbol->apply(style);
    } else {
        // The caller then shows the '@' as text and goes on reading after it.
        return false;
    }
    return true;
}

// x is the run's offset from the left edge of its line.
struct PlacedRun {
    std::string text;
    MarkupStyle style;
    int x;
};

// height and descent are the largest among the fonts added to the line, including fonts of runs
// with no text.
struct PlacedLine {
    std::vector<PlacedRun> runs;
    int width = 0;
    int height = 0;
    int descent = 0;
};

void selectFont(const MarkupStyle& s) { fl_font(s.font, s.size); }

// Before the first fl_font() call there is no font to go back to.
void restoreFont(Fl_Font font, Fl_Fontsize size) {
    if (font >= 0 && size > 0) fl_font(font, size);
}

// Rounded to the nearest pixel; empty text returns 0 without selecting a font.
int textWidth(const std::string& text, const MarkupStyle& s) {
    if (text.empty()) return 0;
    selectFont(s);
    return int(fl_width(text.c_str(), int(text.size())) + 0.5);
}

// The height is counted before the empty check, so an empty run still gives a blank line the
// height of its font.
void addRun(PlacedLine& line, const std::string& text, const MarkupStyle& s) {
    selectFont(s);
    line.height = std::max(line.height, fl_height());
    line.descent = std::max(line.descent, fl_descent());
    if (text.empty()) return;
    line.runs.push_back({text, s, line.width});
    line.width += textWidth(text, s);
}

// One word: pieces of possibly different styles with no space between.
using Word = std::vector<MarkupRun>;

std::vector<PlacedLine> layout(const std::string& text, const MarkupStyle& initial,
                               int wrapWidth) {
    std::vector<PlacedLine> placed;
    for (const MarkupLine& source : parseMarkup(text, initial)) {
        PlacedLine line;
        // Gives the line a height even when the source line is empty.
        addRun(line, "", source.empty() ? initial : source.front().style);
        if (wrapWidth <= 0) {
            for (const MarkupRun& run : source) addRun(line, run.text, run.style);
            placed.push_back(line);
            continue;
        }
        // Greedy word wrap: a space before a word that does not fit breaks the line.
        std::vector<std::pair<MarkupRun, Word>> words;  // leading spaces, word
        // A gap takes the style of its first space; until a space comes it holds the initial
        // style.
        MarkupRun spaces{"", initial};
        Word word;
        // Saves the pending gap and word as one pair, skipping the pair when both are empty, then
        // clears them for the next word.
        auto flush = [&] {
            if (!word.empty() || !spaces.text.empty()) words.push_back({spaces, word});
            spaces = {"", initial};
            word.clear();
        };
        for (const MarkupRun& run : source) {
            for (char c : run.text) {
                if (c == ' ') {
                    if (!word.empty()) flush();
                    if (spaces.text.empty()) spaces.style = run.style;
                    spaces.text += c;
                } else {
                    // A style change inside a word starts a new piece, so one word can mix fonts
                    // or colours.
                    if (word.empty() || !(word.back().style == run.style))
                        word.push_back({"", run.style});
                    word.back().text += c;
                }
            }
        }
        // Saves the last word, or trailing spaces with no word after them.
        flush();
        // The spaces at a break are dropped; the source line's own indent stays.
        for (const auto& [gap, w] : words) {
            int wordWidth = 0;
            for (const MarkupRun& piece : w) wordWidth += textWidth(piece.text, piece.style);
            // The first word on a line never breaks, so a word wider than wrapWidth overflows its
            // line; trailing spaces never break either. With width 80, gap 5 and word 20 at
            // wrapWidth 100, 105 > 100 breaks.
            if (!line.runs.empty() && !w.empty() &&
                line.width + textWidth(gap.text, gap.style) + wordWidth > wrapWidth) {
                placed.push_back(line);
                line = PlacedLine();
                // The new line starts at the word's height, and the gap before it is dropped.
                addRun(line, "", w.front().style);
            } else {
                addRun(line, gap.text, gap.style);
            }
            for (const MarkupRun& piece : w) addRun(line, piece.text, piece.style);
        }
        placed.push_back(line);
    }
    return placed;
}

// An FLTK label draw callback: the label's font, size and colour become the initial style; a null
// label draws nothing.
void drawLabel(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
    if (!label->value) return;
    drawMarkup(label->value, x, y, w, h, align,
               {label->font, label->size, static_cast<Fl_Color>(label->color)});
}

void measureLabel(const Fl_Label* label, int& w, int& h) {
    if (!label->value) {
        w = h = 0;
        return;
    }
    measureMarkup(label->value, {label->font, label->size, static_cast<Fl_Color>(label->color)},
                  w, h);
}

}  // namespace

// Registering a name again replaces the earlier symbol.
void registerMarkupSymbol(const std::string& name, const MarkupSymbol* symbol) {
    symbolRegistry()[name] = symbol;
}

const MarkupSymbol* findMarkupSymbol(const std::string& name) {
    // Runs before every lookup, so the suit-symbol names are registered before the first search.
    registerSuitSymbolsSafeFont();
    auto it = symbolRegistry().find(name);
    return it == symbolRegistry().end() ? nullptr : it->second;
}

std::vector<MarkupLine> parseMarkup(const std::string& text, const MarkupStyle& initial) {
    std::vector<MarkupLine> lines(1);
    MarkupStyle style = initial;
    auto append = [&](const std::string& piece) {
        MarkupLine& line = lines.back();
        // Text in the same style as the previous run is merged into it, so "a@n;b" with no style
        // change gives one run "ab".
        if (!line.empty() && line.back().style == style)
            line.back().text += piece;
        else
            line.push_back({piece, style});
    };
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\n') {
            lines.emplace_back();
            ++i;
        } else if (c == '@' && i + 1 < text.size() && text[i + 1] == '@') {
            append("@");
            i += 2;
        } else if (c == '@') {
            // A command must end at ';' before any other '@' or newline; otherwise, or when
            // applyCommand rejects it, only the '@' is taken as text and the name is read as plain
            // text.
            std::size_t end = text.find_first_of(";@\n", i + 1);
            if (end != std::string::npos && text[end] == ';' &&
                applyCommand(text.substr(i + 1, end - i - 1), initial, style)) {
                i = end + 1;
            } else {
                append("@");
                ++i;
            }
        } else {
            std::size_t end = text.find_first_of("@\n", i);
            if (end == std::string::npos) end = text.size();
            append(text.substr(i, end - i));
            i = end;
        }
    }
    return lines;
}

std::string plainText(const std::string& markup) {
    std::string out;
    const MarkupStyle any{FL_HELVETICA, FL_NORMAL_SIZE, FL_FOREGROUND_COLOR};
    for (const MarkupLine& line : parseMarkup(markup, any)) {
        for (const MarkupRun& run : line) out += run.text;
        out += '\n';
    }
    // Drops the newline added after the last line; parseMarkup always returns at least one line,
    // so there is always one to drop.
    out.pop_back();  // parseMarkup gives at least one line
    return out;
}

std::string escapeAt(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '@') out += '@';
    }
    return out;
}

void measureMarkup(const std::string& text, const MarkupStyle& style, int& w, int& h,
                   int wrapWidth) {
    // layout calls fl_font for every run, so the caller's font is saved here and put back
    // afterwards.
    Fl_Font oldFont = fl_font();
    Fl_Fontsize oldSize = fl_size();
    w = h = 0;
    for (const PlacedLine& line : layout(text, style, wrapWidth)) {
        w = std::max(w, line.width);
        h += line.height;
    }
    restoreFont(oldFont, oldSize);
}

Fl_Fontsize fittingSize(const std::string& text, const MarkupStyle& style, int w, int h,
                        Fl_Fontsize smallest) {
    MarkupStyle trial = style;
    // A linear search down one point at a time, laying out the whole text again at each size; it
    // stops above 0 even when smallest is 0 or less.
    for (; trial.size >= smallest && trial.size > 0; --trial.size) {
        int textW = 0, textH = 0;
        measureMarkup(text, trial, textW, textH, w);
        if (textH <= h) return trial.size;
    }
    return 0;
}

void drawMarkup(const std::string& text, int x, int y, int w, int h, Fl_Align align,
                const MarkupStyle& style) {
    Fl_Font oldFont = fl_font();
    Fl_Fontsize oldSize = fl_size();
    Fl_Color oldColour = fl_color();
    // Wrapping is done only when FL_ALIGN_WRAP is set, and then at the rectangle's width.
    std::vector<PlacedLine> lines = layout(text, style, (align & FL_ALIGN_WRAP) ? w : 0);
    int total = 0;
    for (const PlacedLine& line : lines) total += line.height;
    // Centred by default: h 40 and total 30 give top = y + 5; text taller than h sticks out
    // equally above and below.
    int top = y + (h - total) / 2;
    // When both are set, top wins over bottom, and below, left wins over right.
    if (align & FL_ALIGN_TOP)
        top = y;
    else if (align & FL_ALIGN_BOTTOM)
        top = y + h - total;
    for (const PlacedLine& line : lines) {
        int left = x + (w - line.width) / 2;
        if (align & FL_ALIGN_LEFT)
            left = x;
        else if (align & FL_ALIGN_RIGHT)
            left = x + w - line.width;
        // fl_draw places text on its baseline, which sits one descent above the bottom of the
        // line.
        int baseline = top + line.height - line.descent;
        for (const PlacedRun& run : line.runs) {
            selectFont(run.style);
            fl_color(run.style.color);
            fl_draw(run.text.c_str(), int(run.text.size()), left + run.x, baseline);
        }
        top += line.height;
    }
    restoreFont(oldFont, oldSize);
    fl_color(oldColour);
}

Fl_Labeltype markupLabelType() {
    // The lambda runs only on the first call, binding FLTK's first free label-type slot to
    // drawLabel and measureLabel; later calls return the same value.
    static const Fl_Labeltype type = [] {
        Fl::set_labeltype(FL_FREE_LABELTYPE, drawLabel, measureLabel);
        return FL_FREE_LABELTYPE;
    }();
    return type;
}
