// Tooltips drawn with their label markup, shown over the widget that owns
// them (or the nearest parent that does) after FLTK's delay.
#include "gui/markup_tooltip.h"

#include "event_wait.h"
#include "offscreen.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "gui/label_markup.h"
#include "gui/problem_dialog.h"

namespace {

using offscreen::Picture;

// With its commands dropped this is five lines; the fixed brown style runs across two newlines
// until @n;.
const char* const requiredForm =
    "@b;(required)@n; Cards in format:@f;@C654;\n<spades>.<hearts>\n@n;\nfor example:@f;@C654;\n"
    "Q4.AK@n;";

// Red above green above blue, with red in a middle range, keeps both the dark text and the pale
// background out of the count.
bool brownish(offscreen::Rgb c) {  // @C654; is rgb(0x66, 0x55, 0x44), blended at the edges
    return c.r > c.g && c.g > c.b && c.r > 0x50 && c.r < 0xa0 && c.b < 0x70;
}

TEST(MarkupTooltip, DrawsTheMarkupNotItsCommands) {
    REQUIRE_DISPLAY();
    int w = 0, h = 0;
    // Gives the tooltip's full size, margins included, for text drawn with its markup.
    markupTooltipSize(requiredForm, w, h);
    int plainW = 0, plainH = 0;
    measureMarkup(plainText(requiredForm),
                  {Fl_Tooltip::font(), Fl_Tooltip::size(), Fl_Tooltip::textcolor()}, plainW, plainH);
    EXPECT_EQ(h, plainH + 2 * Fl_Tooltip::margin_height()) << "five lines, no command shown";
    EXPECT_GE(w, plainW) << "bold and fixed runs are wider than plain text";

    // Renders the tooltip offscreen into a w by h picture.
    const Picture p(w, h, [&] { drawMarkupTooltip(requiredForm, 0, 0, w, h); });
    int brown = 0, dark = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const offscreen::Rgb c = p.at(x, y);
            brown += brownish(c);
            dark += c.r < 0x30 && c.g < 0x30 && c.b < 0x30;
        }
    EXPECT_GT(brown, 50) << "the format and the example in their colour";
    EXPECT_GT(dark, 50) << "the words in the tooltip's text colour";
    const Fl_Color background = Fl_Tooltip::color();
    uchar r, g, b;
    Fl::get_color(background, r, g, b);
    // Over half of the pixels must be the tooltip colour itself, read back from FLTK's colour map.
    EXPECT_GT(p.count({r, g, b}), w * h / 2) << "on the tooltip's own background";
}

// The required fields' tooltip starts with "(required)" in bold: the ink of
// its first word is as wide as the bold word, wider than the plain one.
TEST(MarkupTooltip, RequiredIsDrawnBold) {
    REQUIRE_DISPLAY();
    ProblemDealDialog dialog;
    const std::string tooltip = dialog.dummyInput.tooltip();
    // rfind from position 0 only matches a prefix, so this checks that the plain text starts with
    // "(required) ".
    ASSERT_EQ(plainText(tooltip).rfind("(required) ", 0), 0u) << tooltip;
    int w = 0, h = 0;
    markupTooltipSize(tooltip, w, h);
    const Picture p(w, h, [&] { drawMarkupTooltip(tooltip, 0, 0, w, h); });

    const int left = Fl_Tooltip::margin_width(), top = Fl_Tooltip::margin_height();
    fl_font(Fl_Tooltip::font(), Fl_Tooltip::size());
    const int lineHeight = fl_height();
    const int plainWidth = int(fl_width("(required)"));
    fl_font(Fl_Tooltip::font() | FL_BOLD, Fl_Tooltip::size());
    const int boldWidth = int(fl_width("(required)"));
    // Without a clear gap between the two widths, the ink width could not tell bold from plain.
    ASSERT_GT(boldWidth, plainWidth + 2) << "the bold face is no wider here";

    // The word ends where the space after it leaves three columns without ink.
    auto inked = [&](int x) {
        // Only the first line's rows below the top margin are scanned.
        for (int y = top; y < top + lineHeight; ++y) {
            const offscreen::Rgb c = p.at(x, y);
            if (c.r < 0x80 && c.g < 0x80 && c.b < 0x80) return true;
        }
        return false;
    };
    int end = left, blank = 0;
    // blank counts uninked columns in a row, and end is one past the last inked column. Scanning
    // stops after three blank columns, the space after the word.
    for (int x = left; x < w && blank < 3; ++x) {
        blank = inked(x) ? 0 : blank + 1;
        if (!blank) end = x + 1;
    }
    // The midpoint between the two widths splits bold ink from plain ink.
    EXPECT_GT(end - left, (plainWidth + boldWidth) / 2)
        << "ink " << end - left << " wide; plain " << plainWidth << ", bold " << boldWidth;
}

TEST(MarkupTooltip, ShowsForTheWidgetUnderThePointerAndHidesOnLeave) {
    REQUIRE_DISPLAY();
    const float delay = Fl_Tooltip::delay();
    // A zero delay lets each tooltip show at once; the old delay is restored at the end.
    Fl_Tooltip::delay(0.0f);
    Fl_Window window(200, 100);
    Fl_Input field(10, 10, 100, 22);
    Fl_Group group(10, 40, 180, 50);
    Fl_Input inner(20, 50, 100, 22);
    group.end();
    Fl_Input bare(120, 10, 70, 22);
    window.end();
    setMarkupTooltip(field, requiredForm);
    setMarkupTooltip(group, "@b;group@n;");
    EXPECT_STREQ(field.tooltip(), requiredForm) << "the widget keeps the markup";
    window.show();

    const struct {
        Fl_Widget* entered;
        std::string shown;
    } cases[] = {{&field, requiredForm}, {&inner, "@b;group@n;"}, {&bare, ""}, {nullptr, ""}};
    for (const auto& c : cases) {
        // The current markup is set as soon as the widget is entered, while showing it waits for
        // the event loop.
        Fl_Tooltip::enter(c.entered);
        EXPECT_EQ(currentMarkupTooltip(), c.shown) << c.shown;
        if (c.shown.empty())
            runEventsFor(std::chrono::milliseconds(100));  // time to show one that should not
        else
            EXPECT_TRUE(waitUntil(markupTooltipShown)) << c.shown;
        EXPECT_EQ(markupTooltipShown(), !c.shown.empty()) << c.shown;
    }

    Fl_Tooltip::enter(&field);
    ASSERT_TRUE(waitUntil(markupTooltipShown));
    // Leaving the widget hides the tooltip at once and clears the current markup.
    Fl_Tooltip::exit(&field);
    EXPECT_FALSE(markupTooltipShown());
    EXPECT_EQ(currentMarkupTooltip(), "");
    window.hide();
    Fl_Tooltip::delay(delay);
}

}  // namespace
