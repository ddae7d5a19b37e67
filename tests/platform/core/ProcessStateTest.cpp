/*
 * Checks that state held in statics can be put back to its starting point by one call to
 * ProcessState::ResetAll. The statics in Facade are changed, reset and read again, and locally
 * scoped entries show that callbacks run newest first and drop out when their owner is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ProcessState.h"

namespace platform {
namespace {

struct Facade {
    static inline StaticEvent<int> Changed;
    static inline StaticHook<int()> Hook;
    static inline StaticValue<int> Level{1};
    static inline std::string name = "start";
    // A plain static has no reset of its own, so this entry registers a callback that restores it.
    static inline ResetEntry _reset{[] { name = "start"; }};
};

TEST(ProcessState, ResetAllBringsEveryKindOfStaticStateBackToItsStart) {
    int heard = 0;
    Facade::Changed.Subscribe([&heard](int) { ++heard; });  // captures a local: must not outlive the test
    Facade::Hook = [] { return 7; };
    Facade::Level = 5;
    Facade::name = "changed";

    ProcessState::ResetAll();
    EXPECT_FALSE(Facade::Changed.HasSubscribers());
    EXPECT_FALSE(Facade::Hook);
    EXPECT_EQ(Facade::Level, 1);
    EXPECT_EQ(Facade::name, "start");
    Facade::Changed.Raise(1);
    EXPECT_EQ(heard, 0);
}

TEST(ProcessState, EntriesLeaveWithTheirOwnersAndRunLatestFirst) {
    std::vector<std::string> order;
    // Compared against a baseline because entries with static lifetime may already be registered.
    const size_t before = ProcessState::Count();
    {
        ResetEntry first([&] { order.push_back("first"); });
        ResetEntry second([&] { order.push_back("second"); });
        EXPECT_EQ(ProcessState::Count(), before + 2);
        ProcessState::ResetAll();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(ProcessState::Count(), before);
    ProcessState::ResetAll();
    // Still two: the callbacks captured order by reference, and neither runs after its entry is
    // gone.
    EXPECT_EQ(order.size(), 2u);
}

TEST(ProcessState, AHookTakenIsEmptyAfterwards) {
    Facade::Hook = [] { return 3; };
    auto taken = Facade::Hook.Take();
    EXPECT_FALSE(Facade::Hook);
    EXPECT_EQ(taken(), 3);
}

}  // namespace
}  // namespace platform
