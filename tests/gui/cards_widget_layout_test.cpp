#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "fake_models.h"
#include "gui/cards_widget.h"

namespace {

struct LayoutCase {
    int w, h, cardW, cardH;
    std::vector<int> rows;
    int perLine, content, offset;
};

TEST(CardsWidgetLayout, PerLineContentAndOffset) {
    const LayoutCase cases[] = {
        {300, 200, 45, 30, {13}, 5, 3 * 27 + 8, (200 - 89) / 2},
        {80, 200, 30, 30, {1, 1, 1, 1}, 1, 140, 30},  // 80 - 36 < 2 * 27
        {30, 200, 30, 30, {2}, 1, 2 * 27 + 8, (200 - 62) / 2},  // no room at all
        {300, 100, 30, 30, {13, 13, 13, 13}, 9, 4 * (2 * 27 + 8), 0},  // taller than the widget
        {300, 200, 45, 30, {0, 0}, 5, 2 * 35, 65},  // an empty row keeps one line
    };
    for (const LayoutCase& c : cases) {
        FakeCardsModel model(c.rows);
        CardsWidget widget(0, 0, c.w, c.h, &model, 0);
        widget.setCardWidth(c.cardW);
        widget.setCardHeight(c.cardH);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " cards " << c.cardW);
        EXPECT_EQ(widget.cardsPerLine(), c.perLine);
        EXPECT_EQ(widget.contentHeight(), c.content);
        EXPECT_EQ(widget.verticalOffset(), c.offset);
    }
}

TEST(CardsWidgetLayout, NoModelHasNoContent) {
    CardsWidget widget(0, 0, 300, 200, nullptr, 0);
    EXPECT_EQ(widget.contentHeight(), 0);
    int row = 7, index = 7;
    EXPECT_FALSE(widget.cardAtPoint(50, 50, row, index));
    EXPECT_EQ(row, 7);
}

TEST(CardsWidgetLayout, CardSizesOfThreeOrLessAreRefused) {
    CardsWidget widget(0, 0, 300, 200, nullptr, 0);
    for (int bad : {3, 0, -5, 70000}) {
        EXPECT_THROW(widget.setCardWidth(bad), std::invalid_argument) << bad;
        EXPECT_THROW(widget.setCardHeight(bad), std::invalid_argument) << bad;
    }
    EXPECT_EQ(widget.cardWidth(), 30);
    widget.setCardWidth(4);
    EXPECT_EQ(widget.cardWidth(), 4);
}

// Widget 300 x 200, cards 45 x 30: five per line, 42 pixels apart; rows of
// 5, 0, 13 and 2 cards are 35, 35, 89 and 35 high, shifted down by 3.
// Row tops before the shift: 5, 40, 75, 164; row 2's lines start 75, 102, 129.
struct HitCase {
    int x, y;
    int row, index;  // -1: no card
};

void expectHits(const CardsWidget& widget, const std::vector<HitCase>& cases) {
    for (const HitCase& c : cases) {
        int row = 99, index = 99;
        const bool hit = widget.cardAtPoint(c.x, c.y, row, index);
        SCOPED_TRACE(testing::Message() << "point " << c.x << "," << c.y);
        EXPECT_EQ(hit, c.row >= 0);
        EXPECT_EQ(row, hit ? c.row : 99);
        EXPECT_EQ(index, hit ? c.index : 99);
    }
}

TEST(CardsWidgetHitTest, GapsBelongToTheNextRowAndLineEndsToNoCard) {
    FakeCardsModel model({5, 0, 13, 2});
    CardsWidget widget(0, 0, 300, 200, &model, 0);
    widget.setCardWidth(45);
    const int d = 3;  // vertical offset
    expectHits(widget, {
        {50, 5 + d, 0, 0},
        {44, 5 + d, -1, -1},                // caption column
        {50, 4 + d, -1, -1},                // above the first row
        {45 + 42 * 4 + 41, 10 + d, 0, 4},   // last card of the line, left of its right 3 pixels
        {45 + 42 * 4 + 42, 10 + d, -1, -1}, // its right 3 pixels
        {45 + 42 * 4 + 44, 10 + d, -1, -1},
        {45 + 42 + 1, 10 + d, 0, 1},        // overlap of cards 0 and 1: card 1 lies on top
        {50, 35 + d, 2, 0},                 // gap below row 0: the next non-empty row
        {50, 50 + d, 2, 0},                 // over the empty row
        {50 + 42, 72 + d, 2, 1},            // gap above row 2
        {50, 75 + d, 2, 0},
        {50, 104 + d, 2, 0},                // lines 0 and 1 overlap: the upper line
        {50, 105 + d, 2, 5},
        {50, 140 + d, 2, 10},
        {45 + 42 * 2 + 10, 140 + d, 2, 12},
        {45 + 42 * 2 + 41, 140 + d, 2, 12},
        {45 + 42 * 3, 140 + d, -1, -1},     // right 3 pixels of a short line's last card
        {45 + 42 * 4 + 5, 140 + d, -1, -1}, // no card there, and row 3 is not asked
        {50, 158 + d, 2, 10},
        {50, 159 + d, 3, 0},                // gap below row 2: row 3's first line
        {50, 170 + d, 3, 0},
        {45 + 42 + 41, 170 + d, 3, 1},
        {45 + 42 * 2, 170 + d, -1, -1},
        {50, 194 + d, -1, -1},              // past the last row
        {310, 10 + d, -1, -1},              // outside the widget
        {-5, 10 + d, -1, -1},
        {50, -1, -1, -1},
        {50, 205, -1, -1},
    });
}

// Rows of 0, 3 and 0 cards, 35 high each, shifted down by 47: tops 5, 40, 75.
TEST(CardsWidgetHitTest, EmptyRowsAtTheEnds) {
    FakeCardsModel model({0, 3, 0});
    CardsWidget widget(0, 0, 300, 200, &model, 0);
    const int d = 47;
    expectHits(widget, {
        {40, 5 + d, 1, 0},   // the leading empty row's band: row 1
        {40, 69 + d, 1, 0},
        {40, 70 + d, -1, -1},  // gap below the last non-empty row
        {40, 80 + d, -1, -1},  // the trailing empty row
    });
}

TEST(CardsWidgetHitTest, HitTestCountsPlayableCardsOnly) {
    FakeCardsModel model({5, 13});
    model.playable = [](int row, int index) { return row == 1 && index % 2 == 0; };
    CardsWidget widget(0, 0, 300, 200, &model, 0);
    widget.setCardWidth(45);
    const int top1 = widget.verticalOffset() + 5 + 35;
    int row = -1, index = -1;
    EXPECT_TRUE(widget.cardAtPoint(50, widget.verticalOffset() + 10, row, index));
    EXPECT_FALSE(widget.hitTest(50, widget.verticalOffset() + 10, row, index));
    EXPECT_TRUE(widget.hitTest(50, top1 + 1, row, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(widget.hitTest(50 + 42, top1 + 1, row, index));
}

// Drives the widget's event handling directly at widget coordinates.
int send(CardsWidget& widget, int event, int x, int y) {
    Fl::e_x = Fl::e_x_root = x;
    Fl::e_y = Fl::e_y_root = y;
    return static_cast<Fl_Widget&>(widget).handle(event);
}

TEST(CardsWidgetEvents, HoverFollowsPlayableCardsAndLeave) {
    FakeCardsModel model({5});
    model.playable = [](int, int index) { return index != 2; };
    CardsWidget widget(0, 0, 300, 200, &model, 1);
    const int y = widget.verticalOffset() + 10;
    EXPECT_EQ(send(widget, FL_ENTER, 40, y), 1);
    send(widget, FL_MOVE, 40, y);
    EXPECT_EQ(widget.hoveredRow(), 0);
    EXPECT_EQ(widget.hoveredIndex(), 0);
    EXPECT_EQ(widget.hoveredCardView().label, "0:0");
    send(widget, FL_MOVE, 30 + 27 * 2 + 5, y);  // card 2 is not playable
    EXPECT_FALSE(widget.hasHover());
    EXPECT_EQ(widget.hoveredCardView().label, "");
    send(widget, FL_DRAG, 30 + 27 * 3 + 5, y);
    EXPECT_EQ(widget.hoveredIndex(), 3);
    send(widget, FL_LEAVE, 400, y);
    EXPECT_FALSE(widget.hasHover());
    EXPECT_EQ(widget.hoveredIndex(), -1);
}

TEST(CardsWidgetEvents, ReleaseOverPlayableCardTellsTheModel) {
    FakeCardsModel model({5, 3});
    model.playable = [](int row, int) { return row == 1; };
    CardsWidget widget(0, 0, 300, 200, &model, 2);
    const int row1 = widget.verticalOffset() + 5 + 35 + 2;
    EXPECT_EQ(send(widget, FL_PUSH, 40, row1), 1);
    EXPECT_EQ(send(widget, FL_RELEASE, 30 + 27 + 5, row1), 1);  // released on another card
    ASSERT_EQ(model.clicks.size(), 1u);
    EXPECT_EQ(model.clicks[0], (FakeCardsModel::Click{2, 1, 1}));
    send(widget, FL_PUSH, 40, widget.verticalOffset() + 10);
    send(widget, FL_RELEASE, 40, widget.verticalOffset() + 10);  // not playable
    EXPECT_EQ(model.clicks.size(), 1u);
}

// A click plays only the card it was made on: the repeat of a double-click
// and a click handled while a play runs (the calculation runs events) are
// not clicks on the cards the user saw.
TEST(CardsWidgetEvents, RepeatsAndClicksDuringAPlayPlayNothing) {
    struct PlayingModel : FakeCardsModel {
        using FakeCardsModel::FakeCardsModel;
        std::function<void()> duringPlay;
        void cardClicked(CardsWidget* source, int row, int index) override {
            FakeCardsModel::cardClicked(source, row, index);
            if (duringPlay) std::exchange(duringPlay, nullptr)();
        }
    } model({5});
    CardsWidget widget(0, 0, 300, 200, &model, 0), other(0, 0, 300, 200, &model, 1);
    const int y = widget.verticalOffset() + 10;
    auto click = [&](CardsWidget& w, int clicks) {
        Fl::e_clicks = clicks;
        send(w, FL_PUSH, 40, y);
        send(w, FL_RELEASE, 40, y);
        Fl::e_clicks = 0;
    };
    click(widget, 1);  // the second press of a double-click
    EXPECT_TRUE(model.clicks.empty()) << "a double-click's repeat";
    model.duringPlay = [&] { click(other, 0); };
    click(widget, 0);
    ASSERT_EQ(model.clicks.size(), 1u) << "a click on another hand during the play";
    EXPECT_EQ(model.clicks[0].hand, 0);
    click(other, 0);
    EXPECT_EQ(model.clicks.size(), 2u) << "a click once the play is over";
}

TEST(CardsWidgetEvents, ContentChangeRecomputesHover) {
    FakeCardsModel model({5});
    CardsWidget widget(0, 0, 300, 200, &model, 0);
    send(widget, FL_MOVE, 40, widget.verticalOffset() + 10);
    ASSERT_TRUE(widget.hasHover());
    model.playable = [](int, int) { return false; };
    model.notifyListeners();
    EXPECT_FALSE(widget.hasHover());
}

TEST(CardsWidgetModel, JoinsAndLeavesListenerSets) {
    FakeCardsModel first({1}), second({1});
    {
        CardsWidget widget(0, 0, 300, 200, &first, 0);
        EXPECT_EQ(first.listenerCount(), 1);
        first.addListener(&widget);  // a second insertion is ignored
        EXPECT_EQ(first.listenerCount(), 1);
        widget.setModel(&second);
        EXPECT_EQ(first.listenerCount(), 0);
        EXPECT_EQ(second.listenerCount(), 1);
        widget.setModel(nullptr);
        EXPECT_EQ(second.listenerCount(), 0);
        widget.setModelWithCallback(&first);
        EXPECT_EQ(widget.callback(), &CardsWidget::clickCallback);
    }
    EXPECT_EQ(first.listenerCount(), 0);
}

// A listener may leave (even be destroyed) while the model tells its listeners.
TEST(CardsWidgetModel, ListenerMayLeaveWhileTold) {
    struct Leaver : CardsModelListener {
        CardsModel* model;
        CardsModelListener* other = nullptr;
        int told = 0;
        void cardsChanged() override {
            ++told;
            model->removeListener(this);
            if (other) model->removeListener(other);
        }
    };
    FakeCardsModel model({1});
    Leaver a, b;
    a.model = b.model = &model;
    a.other = &b;
    b.other = &a;
    model.addListener(&a);
    model.addListener(&b);
    model.notifyListeners();
    EXPECT_EQ(a.told + b.told, 1);
    EXPECT_EQ(model.listenerCount(), 0);
}

}  // namespace
