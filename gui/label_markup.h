#pragma once
// Inline label markup drawn through a label type of our own:
//   "@C<rgb>;"  colour, 3 (shorthand, F00 = ff0000) or 6 hex digits
//   "@n;"       back to the font, size and colour the draw call began with
//   "@b;"       bold variant of the current font
//   "@f;"       fixed-width font
//   "@<name>;"  a registered markup symbol (e.g. "@symbolsafefont;")
//   "@@"        a literal "@"
// Anything else after "@" is shown as written.
#include <FL/Enumerations.H>

#include <string>
#include <vector>

struct MarkupStyle {
    Fl_Font font;
    Fl_Fontsize size;
    Fl_Color color;
    bool operator==(const MarkupStyle& o) const {
        return font == o.font && size == o.size && color == o.color;
    }
};

// A named switch inside a label, such as the suit-symbol font.
class MarkupSymbol {
public:
    virtual ~MarkupSymbol() = default;
    virtual void apply(MarkupStyle& style) const = 0;
};

// The registry keeps the pointer; the symbol must outlive its use.
void registerMarkupSymbol(const std::string& name, const MarkupSymbol* symbol);
const MarkupSymbol* findMarkupSymbol(const std::string& name);

struct MarkupRun {
    std::string text;
    MarkupStyle style;
    bool operator==(const MarkupRun& o) const { return text == o.text && style == o.style; }
};
using MarkupLine = std::vector<MarkupRun>;

// Splits the text at line breaks into runs of one style each (no display needed).
std::vector<MarkupLine> parseMarkup(const std::string& text, const MarkupStyle& initial);

// The text without its markup.
std::string plainText(const std::string& markup);

// Doubles every "@", so FLTK's own labels and message boxes show it as written.
std::string escapeAt(const std::string& text);

// Size of the text as drawn; wrapWidth > 0 wraps words at that width.
void measureMarkup(const std::string& text, const MarkupStyle& style, int& w, int& h,
                   int wrapWidth = 0);

// The largest size from style.size down to smallest at which the text,
// wrapped at w, is at most h high; 0 when it is too high even at smallest.
Fl_Fontsize fittingSize(const std::string& text, const MarkupStyle& style, int w, int h,
                        Fl_Fontsize smallest);

// Draws inside the rectangle with FLTK's alignment bits (centre, top, bottom,
// left, right, wrap); the caller's font and colour are left as they were.
void drawMarkup(const std::string& text, int x, int y, int w, int h, Fl_Align align,
                const MarkupStyle& style);

// The label type that draws labels with markup; registered on first call.
Fl_Labeltype markupLabelType();
