/*
 * Checks that setMarkupItems gives an Fl_Choice one item per label, drawn with the markup label
 * type. Labels are kept as written, with no "/" submenus or "&" shortcuts, and duplicates and
 * empty labels are kept too. A choice drawn offscreen shows the red diamond strain only when that
 * item is selected.
 */
#include "gui/markup_menu.h"

#include "offscreen.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>

#include "gui/label_markup.h"
#include "gui/strain_markup.h"

namespace {

TEST(MarkupMenu, EmptyLabelsStayItems) {
    Fl_Choice choice(0, 0, 43, 22);
    setMarkupItems(choice, {"", "x", "xx"});
    // An FLTK menu's size counts its terminating empty item.
    ASSERT_EQ(choice.size(), 4);  // three items and the terminator
    EXPECT_STREQ(choice.menu()[0].label(), "");
    EXPECT_STREQ(choice.menu()[2].label(), "xx");
    EXPECT_EQ(choice.menu()[1].labeltype(), markupLabelType());
    // Replacing the items drops the earlier three.
    setMarkupItems(choice, {"a/b&c", "a/b&c"});  // kept as written, twice
    ASSERT_EQ(choice.size(), 3);
    EXPECT_STREQ(choice.menu()[1].label(), "a/b&c");
    choice.value(0);
    EXPECT_EQ(choice.value(), 0);
}

TEST(MarkupMenu, ChoiceDrawsItsItemWithMarkup) {
    REQUIRE_DISPLAY();
    Fl_Choice choice(0, 0, 60, 25);
    choice.textfont(FL_HELVETICA);
    setMarkupItems(choice, {strainMarkup[0], strainMarkup[1], strainMarkup[2], strainMarkup[3],
                            strainMarkup[4]});
    choice.value(0);
    EXPECT_EQ(offscreen::Picture::of(choice).countReddish(0, 0, 40, 25), 0);
    choice.value(1);  // the red diamond
    EXPECT_GT(offscreen::Picture::of(choice).countReddish(0, 0, 40, 25), 5);
}

}  // namespace
