/*
 * Exercises subscribing to events, raising them with and without arguments, and capturing log
 * lines. Handlers append to locals they capture by reference, so the vector left after a raise
 * shows both which handlers ran and in what order. Most event cases change the subscriber list
 * while a raise is walking it: a removal counts at once, even for a handler not yet reached, while
 * an addition is first heard on the following raise.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Log.h"

using namespace platform;

TEST(Event, HandlersRunInSubscriptionOrderWithArguments) {
    Event<int, const std::string&> e;
    std::vector<std::string> calls;
    e.Subscribe([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    e.Subscribe([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
    e.Raise(1, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x"}));
    EXPECT_TRUE(e.HasSubscribers());
}

TEST(Event, HandlerRemovingItselfAndALaterOneDuringARaise) {
    Event<> e;
    std::vector<int> calls;
    Connection first, second, third;
    first = e.Subscribe([&] {
        calls.push_back(1);
        first.Disconnect();
        third.Disconnect();
    });
    second = e.Subscribe([&] { calls.push_back(2); });
    third = e.Subscribe([&] { calls.push_back(3); });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    calls.clear();
    e.Raise();
    EXPECT_EQ(calls, (std::vector<int>{2}));
    EXPECT_EQ(e.SubscriberCount(), 1u);
}

TEST(Event, HandlerAddedDuringARaiseWaitsForTheNextRaise) {
    Event<> e;
    int added = 0;
    // Without this flag the second raise would subscribe yet another counter; with it exactly one
    // is added, so the second raise leaves added at 1.
    bool once = false;
    e.Subscribe([&] {
        if (!once) {
            once = true;
            e.Subscribe([&] { ++added; });
        }
    });
    e.Raise();
    EXPECT_EQ(added, 0);
    e.Raise();
    EXPECT_EQ(added, 1);
}

TEST(Event, ScopedConnectionUnsubscribesAndOutlivingTheEventIsSafe) {
    int calls = 0;
    Event<> e;
    {
        ScopedConnection c = e.Subscribe([&] { ++calls; });
        e.Raise();
    }
    e.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(e.HasSubscribers());

    Connection dangling;
    {
        Event<> temporary;
        dangling = temporary.Subscribe([] {});
    }
    dangling.Disconnect();  // the event is gone: nothing happens
    EXPECT_FALSE(dangling.IsConnected());
}

TEST(Event, NestedRaiseDoesNotCompactUnderTheOuterLoop) {
    Event<int> e;
    std::vector<int> calls;
    Connection a;
    a = e.Subscribe([&](int depth) {
        calls.push_back(depth);
        if (depth == 0) {
            a.Disconnect();
            e.Raise(1);
        }
    });
    e.Subscribe([&](int depth) { calls.push_back(10 + depth); });
    e.Raise(0);
    // The outer raise pushes 0, drops a and raises 1; the inner raise skips a and pushes 11; the
    // outer loop then still reaches the second handler and pushes 10. Closing the gap during the
    // inner raise would shift that handler out from under the outer loop.
    EXPECT_EQ(calls, (std::vector<int>{0, 11, 10}));
}

TEST(Log, CaptureCollectsLinesWithTheirChannels) {
    LogCapture capture;
    Log::Info("hello");
    Log::Warning("careful");
    Log::Error("broken");
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[1].channel, LogChannel::Warning);
    EXPECT_TRUE(capture.Contains(LogChannel::Error, "broken"));
    EXPECT_FALSE(capture.Contains(LogChannel::Log, "broken"));
    EXPECT_EQ(capture.Texts(LogChannel::Log), std::vector<std::string>{"hello"});
}
