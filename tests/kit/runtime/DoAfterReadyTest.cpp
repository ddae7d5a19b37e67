/*
 * Checks a helper that runs an action once a condition holds: at once if it already does,
 * otherwise on the first raise of an event that finds it true. Waiting is a subscription on that
 * event, which removes itself when the action runs.
 */
#include <gtest/gtest.h>

#include "kit/runtime/DoAfterReady.h"

using ZephyrUtils::DoAfterReady;

TEST(DoAfterReady, RunsAtOnceWhenAlreadyReady) {
    platform::Event<> ready;
    int runs = 0;
    auto c = DoAfterReady([] { return true; }, ready, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(c.IsConnected());
    EXPECT_FALSE(ready.HasSubscribers());
}

TEST(DoAfterReady, WaitsForARaiseWhileReadyThenRunsOnceAndRemovesItself) {
    platform::Event<bool> initialized;
    bool flag = false;
    int runs = 0;
    // The returned connection is dropped here, yet the wait goes on: discarding it does not
    // unsubscribe.
    DoAfterReady([&] { return flag; }, initialized, [&] { ++runs; });
    initialized.Raise(false);  // raised while not ready: keeps waiting
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(initialized.HasSubscribers());
    flag = true;
    initialized.Raise(true);
    initialized.Raise(true);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(initialized.HasSubscribers());
}

TEST(DoAfterReady, ActionRaisingTheEventAgainRunsOnlyOnceAndOthersStillRun) {
    platform::Event<> ready;
    bool flag = false;
    int first = 0, second = 0;
    DoAfterReady([&] { return flag; }, ready,
                 [&] {
                     ++first;
                     // This raise arrives while the action is still running, so the wait must
                     // already be over or the action would recurse.
                     ready.Raise();
                 });
    DoAfterReady([&] { return flag; }, ready, [&] { ++second; });
    flag = true;
    ready.Raise();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(DoAfterReady, DisconnectingCancels) {
    platform::Event<> ready;
    bool flag = false;
    int runs = 0;
    auto c = DoAfterReady([&] { return flag; }, ready, [&] { ++runs; });
    c.Disconnect();
    flag = true;
    ready.Raise();
    EXPECT_EQ(runs, 0);
}
