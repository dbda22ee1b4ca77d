/*
 * Tests how the model-bound views keep one connection to their model's changed signal. Binding the
 * same model again changes nothing, rebinding or unbinding disconnects, and destruction leaves the
 * model with no slot. A redraw shows as damage on the view.
 */
#include <FL/Fl_Box.H>
#include <gtest/gtest.h>

#include <memory>

#include "fake_models.h"
#include "gui/text_widget_with_model.h"
#include "gui/trick_widget.h"

namespace {

// Clears the damage after reading it, so each call reports only what happened since the previous
// one.
bool redrawn(Fl_Widget& w) {
    const bool damaged = w.damage() != 0;
    w.clear_damage();
    return damaged;
}

TEST(ViewBinding, BindingTheSameModelChangesNothing) {
    FakeTrickModel model;
    TrickWidget view(0, 0, 300, 200, &model);
    // Two references: the view's handle and the model's signal.
    EXPECT_EQ(view.connection().refs(), 2);
    view.setModel(&model);
    EXPECT_EQ(view.connection().refs(), 2);
    EXPECT_EQ(model.changed.size(), 1u);
    view.clear_damage();
    model.changed.emit(&model);
    EXPECT_TRUE(redrawn(view));
}

TEST(ViewBinding, RebindingLeavesTheOldModel) {
    FakeTextModel first, second;
    TextWidgetWithModel view(0, 0, 300, 100, &first);
    view.setModel(&second);
    EXPECT_TRUE(first.changed.empty());
    view.clear_damage();
    first.notify();
    EXPECT_FALSE(redrawn(view));
    second.notify();
    EXPECT_TRUE(redrawn(view));
    EXPECT_EQ(view.model(), &second);
}

TEST(ViewBinding, UnbindingKeepsTheOnlyHandleUntilDestruction) {
    FakeTrickModel model;
    {
        TrickWidget view(0, 0, 300, 200, &model);
        // Unbinding disconnects, but the view keeps its handle, now the only reference, until it
        // is destroyed.
        view.setModel(nullptr);
        EXPECT_TRUE(model.changed.empty());
        EXPECT_EQ(view.connection().refs(), 1);
        EXPECT_FALSE(view.connection().connected());
    }
    model.changed.emit(&model);  // nothing left to call
}

TEST(ViewBinding, DestroyedViewLeavesItsModel) {
    FakeTextModel model;
    { TextWidgetWithModel view(0, 0, 300, 100, &model); }
    EXPECT_TRUE(model.changed.empty());
    model.notify();
}

// One view's redraw connection may destroy another bound view mid-emission.
TEST(ViewBinding, ViewDestroyedWhileModelEmits) {
    FakeTextModel model;
    auto victim = std::make_unique<TextWidgetWithModel>(0, 0, 10, 10, nullptr);
    // Connected before the victim binds, so it runs first in the emission and destroys the victim,
    // whose connection is gone from the signal afterwards.
    struct Killer : tinyslot::sconnection<TextModel&> {
        std::unique_ptr<TextWidgetWithModel>* target;
        void operator()(TextModel&) override { target->reset(); }
    };
    auto* killer = new Killer;
    killer->target = &victim;
    auto handle = model.changed.connect(killer);
    victim->setModel(&model);
    model.notify();
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(model.changed.size(), 1u);
    model.changed.disconnect(handle);
}

}  // namespace
