// Tooltips drawn with their label markup, shown over the widget that owns
// them (or the nearest parent that does) after FLTK's delay.
#include "gui/markup_tooltip.h"

#include "offscreen.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>

#include "gui/label_markup.h"

namespace {

using offscreen::Picture;

const char* const requiredForm =
    "@b;(required)@n; Cards in format:@f;@C654;\n<spades>.<hearts>\n@n;\nfor example:@f;@C654;\n"
    "Q4.AK@n;";

bool brownish(offscreen::Rgb c) {  // @C654; is rgb(0x66, 0x55, 0x44), blended at the edges
    return c.r > c.g && c.g > c.b && c.r > 0x50 && c.r < 0xa0 && c.b < 0x70;
}

TEST(MarkupTooltip, DrawsTheMarkupNotItsCommands) {
    REQUIRE_DISPLAY();
    int w = 0, h = 0;
    markupTooltipSize(requiredForm, w, h);
    int plainW = 0, plainH = 0;
    measureMarkup(plainText(requiredForm),
                  {Fl_Tooltip::font(), Fl_Tooltip::size(), Fl_Tooltip::textcolor()}, plainW, plainH);
    EXPECT_EQ(h, plainH + 2 * Fl_Tooltip::margin_height()) << "five lines, no command shown";
    EXPECT_GE(w, plainW) << "bold and fixed runs are wider than plain text";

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
    EXPECT_GT(p.count({r, g, b}), w * h / 2) << "on the tooltip's own background";
}

TEST(MarkupTooltip, ShowsForTheWidgetUnderThePointerAndHidesOnLeave) {
    REQUIRE_DISPLAY();
    const float delay = Fl_Tooltip::delay();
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
        Fl_Tooltip::enter(c.entered);
        EXPECT_EQ(currentMarkupTooltip(), c.shown) << c.shown;
        for (int i = 0; i < 10; ++i) Fl::wait(0.01);
        EXPECT_EQ(markupTooltipShown(), !c.shown.empty()) << c.shown;
    }

    Fl_Tooltip::enter(&field);
    for (int i = 0; i < 10 && !markupTooltipShown(); ++i) Fl::wait(0.01);
    ASSERT_TRUE(markupTooltipShown());
    Fl_Tooltip::exit(&field);
    EXPECT_FALSE(markupTooltipShown());
    EXPECT_EQ(currentMarkupTooltip(), "");
    window.hide();
    Fl_Tooltip::delay(delay);
}

}  // namespace
