/*
 * Checks the label markup helpers. parseMarkup splits text into lines of styled runs, starting
 * from a base style that "@...;" commands change and @n; restores. plainText drops the commands,
 * and escapeAt doubles each "@". markupLabelType hands out a single FLTK label type, and any
 * command that is not valid stays in the text as written.
 */
#include "gui/label_markup.h"

#include <gtest/gtest.h>

namespace {

// The base style that @n; returns to, as the " back" run after "@n;" shows.
constexpr MarkupStyle base{FL_HELVETICA, 14, FL_WHITE};
// FLTK colours in 0xRRGGBB00 form; "@C654;" is expected to give brown, so a three-digit colour
// repeats each digit.
constexpr Fl_Color red = 0xff000000;
constexpr Fl_Color beige = 0xffe7ba00;
constexpr Fl_Color brown = 0x66554400;

// Only font and colour vary in the cases; the size stays the base's 14.
MarkupStyle with(Fl_Font font, Fl_Color colour) { return {font, 14, colour}; }

struct ParseCase {
    const char* text;
    std::vector<MarkupLine> lines;
};

TEST(LabelMarkup, ParsesCommandsIntoStyledRuns) {
    // These cases show that @b; and @f; add up to courier bold, that an empty text is one empty
    // line, and that a trailing newline adds an empty last line. A command at the very end makes
    // no empty run.
    const ParseCase cases[] = {
        {"plain", {{{"plain", base}}}},
        {"", {{}}},
        {"@CF00;red@n; back", {{{"red", with(FL_HELVETICA, red)}, {" back", base}}}},
        {"Contract: @Cffe7ba;1", {{{"Contract: ", base}, {"1", with(FL_HELVETICA, beige)}}}},
        {"@b;bold @f;fixed", {{{"bold ", with(FL_HELVETICA_BOLD, FL_WHITE)},
                               {"fixed", with(FL_COURIER_BOLD, FL_WHITE)}}}},
        {"@f;@C654;code@n;", {{{"code", with(FL_COURIER, brown)}}}},
        {"a\nb@n;\n", {{{"a", base}}, {{"b", base}}, {}}},
        {"mail@@host", {{{"mail@host", base}}}},
        {"50@", {{{"50@", base}}}},                     // a lone "@" stays
        {"@unknown;x", {{{"@unknown;x", base}}}},       // not a command: as written
        {"@C12;x", {{{"@C12;x", base}}}},               // two digits are no colour
        {"@CF0G;x", {{{"@CF0G;x", base}}}},
        {"@b\nx", {{{"@b", base}}, {{"x", base}}}},     // a command never spans lines
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(parseMarkup(c.text, base), c.lines) << '"' << c.text << '"';
}

TEST(LabelMarkup, SuitSymbolFontKeepsSizeAndColour) {
    const MarkupStyle start{FL_HELVETICA_BOLD, 16, FL_BLACK};
    // @symbolsafefont; changes only the font, to FL_HELVETICA, so the size 16 and the red set
    // before it carry over.
    const auto lines = parseMarkup("@CF00;@symbolsafefont;\u2665@n;10", start);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][0], (MarkupRun{"\u2665", {FL_HELVETICA, 16, red}}));
    EXPECT_EQ(lines[0][1], (MarkupRun{"10", start}));
    // The symbol is looked up by its bare name, without "@" or ";", and an unknown name gives
    // nullptr.
    EXPECT_NE(findMarkupSymbol("symbolsafefont"), nullptr);
    EXPECT_EQ(findMarkupSymbol("nosuchsymbol"), nullptr);
}

TEST(LabelMarkup, PlainTextAndEscaping) {
    EXPECT_EQ(plainText("@b;(required)@n; Cards\n@f;@C654;Q4.AK@n;"), "(required) Cards\nQ4.AK");
    EXPECT_EQ(plainText("a@@b"), "a@b");
    EXPECT_EQ(escapeAt("Error in \"x@y\"@"), "Error in \"x@@y\"@@");
    EXPECT_EQ(escapeAt("none"), "none");
}

TEST(LabelMarkup, LabelTypeIsRegisteredOnce) {
    // Two calls give the same type, so the type is not registered again.
    EXPECT_EQ(markupLabelType(), markupLabelType());
    EXPECT_NE(markupLabelType(), FL_NORMAL_LABEL);
}

}  // namespace
