/*
 * Tests the signal and connection classes: a signal calls its slots in connection order, and each
 * connection is reference counted, held by the signal and by every caller handle. Disconnecting
 * drops the signal's reference and releasing drops a handle's. The slot is deleted with the last
 * reference, which CountedSlot shows through liveSlots.
 */
#include "gui/tinyslot/tinyslot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Logs each member call as text, so a test can compare which slots ran and in what order.
struct Recorder {
    std::vector<std::string> calls;
    void ping() { calls.push_back("ping"); }
    void take(int v) { calls.push_back("take " + std::to_string(v)); }
};

// Counts live slots so tests can see when a connection is deleted.
int liveSlots = 0;
// Raises liveSlots on construction and lowers it in its destructor, so a count of 0 shows that the
// last reference deleted it.
struct CountedSlot : tinyslot::sconnection<int> {
    std::function<void(int)> body;
    explicit CountedSlot(std::function<void(int)> b) : body(std::move(b)) { ++liveSlots; }
    ~CountedSlot() override { --liveSlots; }
    void operator()(int v) override { body(v); }
};

using Ping = tinyslot::connection_mem<Recorder, void (Recorder::*)()>;
using Take = tinyslot::connection_mem<Recorder, void (Recorder::*)(int), int>;

TEST(Tinyslot, EmitsInConnectionOrderAndDropsFirstArgument) {
    Recorder r;
    tinyslot::signal<int> s;
    auto a = s.connect(new Take(&r, &Recorder::take));
    // connection_ign1 wraps a no-argument slot, so ping runs on a signal of int. The refs of 2
    // below are the signal's reference plus the returned handle.
    auto b = s.connect(new tinyslot::connection_ign1<int>(new Ping(&r, &Recorder::ping)));
    s.emit(7);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"take 7", "ping"}));
    EXPECT_EQ(a.refs(), 2);
    EXPECT_EQ(b.refs(), 2);
}

TEST(Tinyslot, EmptySignalEmitsNothing) {
    tinyslot::signal<> s;
    s.emit();
    EXPECT_TRUE(s.empty());
}

TEST(Tinyslot, DisconnectKeepsOrderOfOthersAndLeavesCallerHandle) {
    Recorder r;
    tinyslot::signal<int> s;
    auto a = s.connect(new Take(&r, &Recorder::take));
    auto b = s.connect(new tinyslot::connection_ign1<int>(new Ping(&r, &Recorder::ping)));
    auto c = s.connect(new Take(&r, &Recorder::take));
    // Removes only the signal's reference: b's own keeps the connection alive with refs 1, but it
    // no longer counts as connected and is not called.
    s.disconnect(b);
    EXPECT_EQ(b.refs(), 1);
    EXPECT_FALSE(b.connected());
    s.emit(1);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"take 1", "take 1"}));
    EXPECT_EQ(s.size(), 2u);
    s.disconnect(tinyslot::connection<int>());  // an empty handle is no one's
    EXPECT_EQ(s.size(), 2u);
}

TEST(Tinyslot, HandleEqualityAndRelease) {
    liveSlots = 0;
    tinyslot::connection<int> empty1, empty2;
    EXPECT_TRUE(empty1 == empty2);
    {
        tinyslot::connection<int> h(new CountedSlot([](int) {}));
        tinyslot::connection<int> copy = h;
        EXPECT_TRUE(copy == h);
        EXPECT_FALSE(copy == empty1);
        EXPECT_EQ(h.refs(), 2);
        // Emptying one handle leaves the slot alive through h, so liveSlots stays 1 and h's refs
        // fall from 2 to 1.
        copy.release();
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(liveSlots, 1);
        copy.release();  // releasing an empty handle does nothing
        EXPECT_EQ(h.refs(), 1);
    }
    EXPECT_EQ(liveSlots, 0);
}

TEST(Tinyslot, DestroyingSignalDeletesConnectionsWithoutOtherHandles) {
    liveSlots = 0;
    tinyslot::connection<int> kept;
    {
        tinyslot::signal<int> s;
        kept = s.connect(new CountedSlot([](int) {}));
        // With this handle gone the signal holds the only reference, so destroying the signal
        // deletes this slot while kept's slot lives on, disconnected.
        s.connect(new CountedSlot([](int) {}));  // handle dropped at once
        EXPECT_EQ(liveSlots, 2);
    }
    EXPECT_EQ(liveSlots, 1);
    EXPECT_FALSE(kept.connected());
    kept.release();
    EXPECT_EQ(liveSlots, 0);
}

// A slot may disconnect itself or a later one while the signal emits;
// the later one is not called any more.
TEST(Tinyslot, SlotsMayDisconnectDuringEmission) {
    liveSlots = 0;
    std::vector<std::string> calls;
    auto s = std::make_unique<tinyslot::signal<int>>();
    tinyslot::connection<int> first, second;
    // The lambda captures first and second by reference, so both hold their handles by the time
    // emit runs. It disconnects and releases both, leaving second with no reference and not
    // called.
    first = s->connect(new CountedSlot([&](int) {
        calls.push_back("first");
        s->disconnect(first);
        first.release();
        s->disconnect(second);
        second.release();
    }));
    second = s->connect(new CountedSlot([&](int) { calls.push_back("second"); }));
    s->emit(0);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_EQ(liveSlots, 0);
    EXPECT_TRUE(s->empty());
}

TEST(Tinyslot, SlotConnectedDuringEmissionWaitsForTheNextOne) {
    std::vector<std::string> calls;
    tinyslot::signal<int> s;
    std::vector<tinyslot::connection<int>> handles;
    // The size check connects the late slot only once. It is not called in the emission that
    // connected it, but runs after first in the next.
    handles.push_back(s.connect(new CountedSlot([&](int) {
        calls.push_back("first");
        if (handles.size() == 1)
            handles.push_back(s.connect(new CountedSlot([&](int) { calls.push_back("late"); })));
    })));
    s.emit(0);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    s.emit(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "late"}));
}

}  // namespace
