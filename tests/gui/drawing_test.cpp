/*
 * Tests that render cards, markup and widgets offscreen and check their pixels, plus the panel's
 * layout and model wiring. Each drawing test starts with REQUIRE_DISPLAY, builds a Picture from a
 * drawing function or with Picture::of(widget), and then samples single pixels or counts a colour
 * inside a rectangle given by two corners. The panel tests also check FLTK's current group before
 * and after construction, the listener counts on the models, and that card sizes reach all four
 * hands.
 */
#include "offscreen.h"

#include <FL/Fl_Window.H>

#include <functional>

#include "fake_models.h"
#include "gui/card_painter.h"
#include "gui/cards_widget.h"
#include "gui/cards_widget_panel.h"
#include "gui/colours.h"
#include "gui/label_markup.h"
#include "gui/text_widget_with_model.h"
#include "gui/trick_widget.h"

namespace {

using offscreen::Picture;
using offscreen::Rgb;

// Draws one 30 by 30 card at (2, 2) in a 40 by 40 picture, so the card covers pixels 2 to 31 and
// its centre is near (17, 17).
Picture card(const CardView& view, bool hovered) {
    return Picture(40, 40, [&] { view.draw(2, 2, 30, 30, hovered); });
}

// Pixels of a colour on the card's outline ring, away from its inside.
int frame(const Picture& p, Rgb colour) {
    // Counts only the rows 0 to 5 and 28 to 33 across the whole width. These bands hold the card's
    // top and bottom edges but leave out the centre pixel, which the tests expect to stay white.
    return p.count(colour, 0, 0, 40, 6) + p.count(colour, 0, 28, 40, 34);
}

// A hover on a playable card gives a blue frame. Otherwise a best card gives a red one, and a card
// that is neither gives black. Each case needs more than 20 frame pixels of its colour and none of
// the other two.
TEST(CardPainter, FrameColourFollowsHoverAndBest) {
    REQUIRE_DISPLAY();
    struct Case {
        bool playable, best, hovered;
        Rgb frameColour;
    };
    const Case cases[] = {
        {true, false, true, offscreen::blue},
        {true, true, true, offscreen::blue},    // hover wins over best
        {false, true, true, offscreen::red},    // not playable: no blue frame
        {true, true, false, offscreen::red},
        {false, false, true, offscreen::black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "playable " << c.playable << " best " << c.best
                                        << " hovered " << c.hovered);
        const Picture p = card(CardView("", "", false, c.playable, c.best), c.hovered);
        EXPECT_GT(frame(p, c.frameColour), 20);
        // In the black case, both blue and red must be absent from the bands.
        for (Rgb other : {offscreen::blue, offscreen::red})
            if (!(other == c.frameColour)) {
                EXPECT_EQ(frame(p, other), 0);
            }
        EXPECT_EQ(p.at(17, 17), offscreen::white);
    }
}

TEST(CardPainter, HiddenCardShowsPatternInsetByAnEighth) {
    REQUIRE_DISPLAY();
    const Picture p = card(CardView("A", "9.5", true, false, false), false);
    // Inset m = 30 / 8 = 3.75: the pattern covers (5, 5) to (29, 29).
    EXPECT_EQ(p.at(5, 5), offscreen::white);  // line 0, pixel 0
    EXPECT_EQ(p.at(6, 5), offscreen::red);    // line 0, pixel 1
    EXPECT_EQ(p.at(8, 5), offscreen::white);  // pixel 3: 3 mod 3 = 0
    EXPECT_EQ(p.at(5, 6), offscreen::red);    // line 1, pixel 0
    EXPECT_EQ(p.at(3, 17), offscreen::white); // margin stays white
    // The pattern area must be mostly red pixels, not just the few sampled above.
    EXPECT_GT(p.count(offscreen::red, 5, 5, 30, 30), 200);
}

// Needs no display: it calls the pattern source directly in the image-callback form (data, x, y,
// width, buffer) for 4 pixels at (7, 2). Each pixel takes three bytes, and a zero second byte is
// taken to mean red.
TEST(CardPainter, PatternSourceFillsRequestedPixels) {
    unsigned char line[4 * 3];
    hiddenCardPattern(nullptr, 7, 2, 4, line);
    const bool expectedRed[] = {false, true, false, false};  // (i mod 3 + 2) odd
    for (int i = 0; i < 4; ++i) EXPECT_EQ(line[3 * i + 1] == 0, expectedRed[i]) << i;
}

// A card has one shape wherever it lies, also cut by the picture's top or
// left edge and at a place between pixels: a scroll copies what was drawn at
// the old place and draws afresh only what comes into view.
TEST(CardPainter, ACardLooksTheSameWhereverItLies) {
    // Each view is drawn at home and again moved by (dx, dy). The window around the home card,
    // from 2 pixels before to 5 after, is compared with the same pixels shifted by the move.
    // Shifted pixels that fall outside the 160 picture are skipped. For a move of (-81, 7), the
    // moved card starts at x = -11, so only the columns whose shifted x is 0 or more are compared,
    // and this checks a card cut by the left edge.
    REQUIRE_DISPLAY();
    constexpr int size = 160, w = 45, h = 30;
    constexpr float home = 70;
    // One view is a plain card whose value carries colour markup, and the other is a best card, so
    // both the text and the frame are checked.
    const CardView views[] = {CardView("Q", "@CF00;9.5", false, true, false),
                              CardView("10", "", false, true, true)};
    const struct {
        float fraction;  // of a pixel, in both directions
        int dx, dy;      // the card moved by
    } moves[] = {
        {0, 1, 0},    {0, 0, 1},    {0, -57, -61}, {0, -81, 7},
        {0, 9, -79},  {0.5f, 1, 1}, {0.5f, -77, -66},
    };
    for (const CardView& view : views)
        for (const bool hovered : {false, true})
            for (const auto& m : moves) {
                auto at = [&](float x, float y) {
                    return Picture(size, size, [&] { view.draw(x, y, w, h, hovered); });
                };
                const float x = home + m.fraction, y = home + m.fraction;
                const Picture there = at(x, y), moved = at(x + m.dx, y + m.dy);
                int differing = 0;
                // The bounds run from home - 2 to home + size + 6, exclusive.
                for (int py = int(home) - 2; py < int(home) + h + 6; ++py)
                    for (int px = int(home) - 2; px < int(home) + w + 6; ++px) {
                        const int qx = px + m.dx, qy = py + m.dy;
                        if (qx >= 0 && qy >= 0 && qx < size && qy < size)
                            differing += !(there.at(px, py) == moved.at(qx, qy));
                    }
                EXPECT_EQ(differing, 0)
                    << view.label << (hovered ? " hovered" : "") << " at " << x << ", " << y
                    << " moved by " << m.dx << ", " << m.dy;
            }
}

// A card is drawn alike whatever was drawn before it, and what is drawn
// after it is drawn as if it were not there: X ends and bends the default
// thin line and a 1-pixel wide one differently.
TEST(CardPainter, DrawsWithItsOwnLineAndLeavesTheDefaultOne) {
    REQUIRE_DISPLAY();
    const CardView plain("K", "", false, true, false), best("A", "", false, true, true);
    // The reference drawing: a plain card, then an FLTK up box below it, drawn with whatever line
    // state the card leaves behind.
    const auto cardThenBox = [&] {
        plain.draw(70, 5, 45, 30, false);
        fl_draw_box(FL_UP_BOX, 10, 60, 80, 40, FL_GRAY);
    };
    const Picture alone(130, 110, cardThenBox);
    const struct {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"a best card", [&] { best.draw(5, 5, 45, 30, false); }},
        {"a hovered card", [&] { plain.draw(5, 5, 45, 30, true); }},
        {"a wide line left by other drawing", [] { fl_line_style(FL_SOLID, 1); }},
    };
    // Each case draws something at (5, 5) first and then the same card and box.
    for (const auto& c : cases) {
        const Picture after(130, 110, [&] {
            c.before();
            cardThenBox();
            // Resets the line style in every case, so state set by a case does not reach later
            // pictures.
            fl_line_style(0);
        });
        int differing = 0;
        // Skips the top band left of x 60, where the case's own card lies (it spans 5 to 50).
        // Every other pixel must match the reference.
        for (int y = 0; y < 110; ++y)
            for (int x = y < 50 ? 60 : 0; x < 130; ++x)
                differing += !(after.at(x, y) == alone.at(x, y));
        EXPECT_EQ(differing, 0) << "after " << c.name;
    }
}

TEST(CardPainter, LabelAndValueTextsAreDrawn) {
    REQUIRE_DISPLAY();
    const Picture bare = card(CardView("", "", false, false, false), false);
    const Picture withText = card(CardView("10", "@CF00;9.5", false, false, false), false);
    // The grey that is counted as text: the bare card must have none of it.
    const Rgb grey{0x4f, 0x4f, 0x4f};
    EXPECT_EQ(bare.count(grey), 0);
    EXPECT_GT(withText.count(grey), 3);
    // The value text is red through its markup, in the top right corner.
    EXPECT_GT(withText.countReddish(17, 2, 32, 16), 3);
}

TEST(MarkupDrawing, ColoursAndWrapping) {
    REQUIRE_DISPLAY();
    const MarkupStyle style{FL_HELVETICA_BOLD, 14, FL_WHITE};
    const Picture p(200, 40, [&] {
        // "@CF00;" switches the text to red and "@n;" switches it back, so the picture must show
        // both red and the style's white.
        drawMarkup("ab @CF00;cd@n; ef", 0, 0, 200, 40, FL_ALIGN_LEFT | FL_ALIGN_TOP, style);
    });
    EXPECT_GT(p.countReddish(0, 0, 200, 40), 5);
    EXPECT_GT(p.count(offscreen::white), 5);
    int oneLineW = 0, oneLineH = 0, wrappedW = 0, wrappedH = 0;
    measureMarkup("aaaa bbbb cccc", style, oneLineW, oneLineH);
    // The last argument is a wrap width. At half the one-line width, the text must come out
    // narrower and at least two lines high.
    measureMarkup("aaaa bbbb cccc", style, wrappedW, wrappedH, oneLineW / 2);
    EXPECT_LT(wrappedW, oneLineW);
    EXPECT_GE(wrappedH, 2 * oneLineH);
    int indentW = 0, h = 0, wrappedIndentW = 0, wordW = 0;
    measureMarkup("  aaaa", style, indentW, h);
    measureMarkup("  aaaa", style, wrappedIndentW, h, 1000);
    EXPECT_EQ(wrappedIndentW, indentW);  // a line's own indent stays
    measureMarkup("aaaa", style, wordW, h);
    // A wrap width just above one word forces a break at the run of spaces. The result is exactly
    // one word wide and two lines high.
    measureMarkup("aaaa    aaaa", style, wrappedW, wrappedH, wordW + 2);
    EXPECT_EQ(wrappedW, wordW);  // the spaces at the break are dropped
    EXPECT_EQ(wrappedH, 2 * oneLineH);
    int twoW = 0, twoH = 0;
    measureMarkup("a\nb", style, twoW, twoH);
    EXPECT_EQ(twoH, 2 * oneLineH);
}

// The widget is 200 by 60 with three cards at the default width of 30. Card 0 starts at x 30, so
// its blue frame must lie between x 30 and 60, with none to the right. The top right corner still
// shows the widget's green.
TEST(CardsWidgetDrawing, HoveredPlayableCardGetsBlueFrame) {
    REQUIRE_DISPLAY();
    FakeCardsModel model({3});
    CardsWidget widget(0, 0, 200, 60, &model, 0);
    widget.color(colours::tableGreen);
    EXPECT_EQ(Picture::of(widget).count(offscreen::blue), 0);
    // Sets the pointer position that FLTK reports and sends FL_MOVE straight to the widget's
    // handler.
    Fl::e_x = 40;
    Fl::e_y = widget.verticalOffset() + 10;
    static_cast<Fl_Widget&>(widget).handle(FL_MOVE);
    ASSERT_TRUE(widget.hasHover());
    const Picture p = Picture::of(widget);
    EXPECT_GT(p.count(offscreen::blue, 30, 0, 60, 60), 20);
    EXPECT_EQ(p.count(offscreen::blue, 60, 0, 200, 60), 0);
    EXPECT_EQ(p.at(199, 0), offscreen::tableGreen);
}

TEST(CardsWidgetDrawing, WithoutModelOnlyTheBox) {
    REQUIRE_DISPLAY();
    CardsWidget widget(0, 0, 100, 50, nullptr, 0);
    widget.color(colours::tableGreen);
    // Without a model, every one of the 100 * 50 pixels is the widget's box colour.
    EXPECT_EQ(Picture::of(widget).count(offscreen::tableGreen), 100 * 50);
}

TEST(TrickWidgetDrawing, DrawsExactlyThePresentCards) {
    REQUIRE_DISPLAY();
    FakeTrickModel model;
    TrickWidget widget(0, 0, 300, 200, &model);
    widget.color(colours::tableGreen);
    EXPECT_EQ(Picture::of(widget).count(offscreen::white), 0);
    // Top card at (129, 4), left card at (4, 79); the left one wins.
    model.present[0] = model.present[3] = true;
    // Winner 3 makes the left card the best one. So the red frame must appear around (4, 79) and
    // not around the top card.
    model.winner = 3;
    const Picture p = Picture::of(widget);
    EXPECT_GT(p.count(offscreen::white, 129, 4, 159, 34), 400);
    EXPECT_GT(p.count(offscreen::white, 4, 79, 34, 109), 400);
    EXPECT_EQ(p.count(offscreen::white, 266, 91, 296, 121), 0);  // right: absent
    EXPECT_EQ(p.count(offscreen::white, 141, 166, 171, 196), 0);  // bottom: absent
    EXPECT_GT(p.count(offscreen::red, 0, 75, 40, 115), 20);
    EXPECT_EQ(p.count(offscreen::red, 120, 0, 170, 40), 0);
}

// The text is drawn bottom-aligned with markup. It starts empty, then the red "1" and the white
// text must fall only in the lower half. Clearing the model gives a plain green box again.
TEST(TextWidgetDrawing, ShowsTheModelsTextWithMarkup) {
    REQUIRE_DISPLAY();
    FakeTextModel model;
    TextWidgetWithModel widget(0, 0, 300, 100, &model);
    widget.color(colours::tableGreen);
    widget.labelcolor(FL_WHITE);
    widget.align(FL_ALIGN_INSIDE | FL_ALIGN_BOTTOM | FL_ALIGN_LEFT | FL_ALIGN_WRAP);
    EXPECT_EQ(Picture::of(widget).count(offscreen::tableGreen), 300 * 100);
    model.value = "Contract: @CF00;1@n; NT";
    const Picture p = Picture::of(widget);
    EXPECT_GT(p.countReddish(0, 50, 300, 100), 3);
    EXPECT_GT(p.count(offscreen::white, 0, 50, 300, 100), 10);
    EXPECT_EQ(p.count(offscreen::white, 0, 0, 300, 50), 0);  // bottom aligned
    widget.setModel(nullptr);
    EXPECT_EQ(Picture::of(widget).count(offscreen::tableGreen), 300 * 100);
}

// The 900 by 600 panel is cut into cells of 300 by 200. The children come in the order north,
// east, south and west hands, then the trick in the centre cell. The side hands are 400 high,
// starting 100 down. The constructor ends its group, so the current group is restored.
TEST(CardsWidgetPanel, ChildrenAreTheTableCells) {
    FakeCardsModel cards({1}), other({2});  // models outlive their views
    FakeTrickModel trick;
    static const char label[] = "  N  \nW   E\n  S  ";
    Fl_Group* before = Fl_Group::current();
    CardsWidgetPanel panel(0, 0, 900, 600, &cards, &trick, label);
    EXPECT_EQ(Fl_Group::current(), before);
    ASSERT_EQ(panel.children(), 5);
    const int expected[5][4] = {
        {300, 0, 300, 200}, {600, 100, 300, 400}, {300, 400, 300, 200},
        {0, 100, 300, 400}, {300, 200, 300, 200}};
    for (int i = 0; i < 5; ++i) {
        const Fl_Widget* c = panel.child(i);
        EXPECT_EQ((std::vector<int>{c->x(), c->y(), c->w(), c->h()}),
                  (std::vector<int>(expected[i], expected[i] + 4)))
            << "child " << i;
        EXPECT_EQ(c->color(), colours::tableGreen);
    }
    for (int hand = 0; hand < 4; ++hand) EXPECT_EQ(panel.hands[hand].hand(), hand);
    // EXPECT_EQ on two const char* compares the pointers, so the trick widget must hold the very
    // array passed in. Static storage keeps that array alive.
    EXPECT_EQ(panel.trick.label(), label);
    EXPECT_EQ(panel.trick.labelcolor(), colours::lightGreen);
    EXPECT_EQ(panel.resizable(), &panel);
    EXPECT_EQ(cards.listenerCount(), 4);
    panel.setCardWidth(45);
    for (const CardsWidget& hand : panel.hands) EXPECT_EQ(hand.cardWidth(), 45);
    // The panel passes sizes on to its hands, which refuse sizes of 3 or less.
    EXPECT_THROW(panel.setCardHeight(2), std::invalid_argument);
    // Swapping the models moves all four hand listeners over and leaves the trick with no model.
    panel.setModels(&other, nullptr);
    EXPECT_EQ(cards.listenerCount(), 0);
    EXPECT_EQ(other.listenerCount(), 4);
    EXPECT_EQ(panel.trick.model(), nullptr);
}

TEST(CardsWidgetPanel, NoEndFlagLeavesGroupOpen) {
    FakeCardsModel cards({1});
    Fl_Group* before = Fl_Group::current();
    {
        // The last argument true leaves the panel open as the current group until end() is called.
        CardsWidgetPanel panel(0, 0, 900, 600, &cards, nullptr, "", true);
        EXPECT_EQ(Fl_Group::current(), &panel);
        panel.end();
    }
    EXPECT_EQ(Fl_Group::current(), before);
}

TEST(CardsWidgetPanel, TrickLabelIsCentredInTheCentreCell) {
    REQUIRE_DISPLAY();
    FakeCardsModel cards({});
    CardsWidgetPanel panel(0, 0, 900, 600, &cards, nullptr, "  N  \nW   E\n  S  ");
    const Picture p = Picture::of(panel.trick);
    const Rgb light{0x54, 0x92, 0x55};
    // Pixels in the label's light green must lie only in the middle third of the 300 by 200 cell,
    // between 100 and 200 across and 50 to 150 down. None may appear in the left or right thirds.
    EXPECT_GT(p.count(light, 100, 50, 200, 150), 20);
    EXPECT_EQ(p.count(light, 0, 0, 100, 200) + p.count(light, 200, 0, 300, 200), 0);
}

}  // namespace
