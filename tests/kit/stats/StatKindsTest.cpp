/*
 * Checks the stat types through their shared interface: typed Get and Set, the dirty flag and the
 * Changed event. A Set first clamps the value into the stat's range and then compares it with the
 * stored one. Only a real difference is stored, marks the stat dirty, raises Changed and returns
 * true. Construction stores the given value as it is.
 */
#include <gtest/gtest.h>

#include <limits>

#include "kit/runtime/InvalidCastError.h"
#include "kit/stats/StatKinds.h"

using namespace Korvald::Plugins::KorStats::Models;
using ZephyrUtils::InvalidCastError;

namespace {
struct ChangeCounter {
    // The callback holds this, so a counter must stay where it was built while the connection
    // lives. The connection is declared after count and is therefore destroyed first.
    explicit ChangeCounter(BaseStat& stat) : connection(stat.Changed.Subscribe([this] { ++count; })) {}
    int count = 0;
    platform::ScopedConnection connection;
};
}  // namespace

TEST(StatKinds, IntSetClampsAndReportsOnlyRealChanges) {
    IntStat stat(1, 10);
    ChangeCounter changes(stat);
    struct Case {
        int32_t value;
        bool changed;
        int32_t stored;
    };
    // The rows run in order on one stat, each starting from the value the last one left. 99 is cut
    // to 10 and counts as a change; 11 is then cut to the same 10 and does not.
    for (Case c : {Case{5, true, 5}, Case{5, false, 5}, Case{99, true, 10}, Case{11, false, 10}, Case{-3, true, 1}}) {
        stat.SetIsDirty(false);
        EXPECT_EQ(stat.Set<int32_t>(c.value), c.changed) << c.value;
        EXPECT_EQ(stat.Get<int32_t>(), c.stored);
        EXPECT_EQ(stat.IsDirty(), c.changed);
    }
    EXPECT_EQ(changes.count, 3);
}

TEST(StatKinds, ConstructorsDoNotClamp) {
    IntStat level(1, 10, 0);
    EXPECT_EQ(level.Get<int32_t>(), 0);
    // Without a third argument the stat starts at its minimum.
    EXPECT_EQ(IntStat(-1, 5).Current, -1);
    EXPECT_FALSE(level.IsDirty());
}

TEST(StatKinds, FloatStatClampsToItsMinimumAndIgnoresTinyDifferences) {
    FloatStat ink(350.0f, std::numeric_limits<float>::max());
    ChangeCounter changes(ink);
    EXPECT_FALSE(ink.Set<float>(100.0f));  // clamps to 350, which it already holds
    EXPECT_EQ(changes.count, 0);
    EXPECT_TRUE(ink.Set<float>(400.0f));
    EXPECT_TRUE(ink.Set<float>(100.0f));
    EXPECT_EQ(ink.Get<float>(), 350.0f);
    EXPECT_EQ(changes.count, 2);
    // NaN fails every ordered comparison, so clamping cannot be relied on to bring it into range.
    // It is refused and 350 stays.
    EXPECT_FALSE(ink.Set<float>(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(ink.Get<float>(), 350.0f);
    // A record built holding NaN takes the next number.
    FloatStat lost(350.0f, 1000.0f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(lost.Set<float>(400.0f));
    EXPECT_EQ(lost.Get<float>(), 400.0f);
}

TEST(StatKinds, OtherKindsChangeOnlyOnDifferentValues) {
    BoolStat vibration(true);
    EXPECT_FALSE(vibration.Set<bool>(true));
    EXPECT_TRUE(vibration.Set<bool>(false));

    StringStat name("a");
    EXPECT_FALSE(name.Set<std::string>("a"));
    EXPECT_TRUE(name.Set<std::string>("b"));
    EXPECT_EQ(name.Get<std::string>(), "b");

    LongStat big(0, 1000);
    EXPECT_TRUE(big.Set<int64_t>(5000));
    EXPECT_EQ(big.Get<int64_t>(), 1000);

    DateTime day = DateTicks::At(637'000'000'000'000'000);
    DateStat date(day);
    EXPECT_EQ(date.Get<DateTime>(), day);
    EXPECT_FALSE(date.Set<DateTime>(day));
    // One tick is the smallest step a date can take, and it already counts as a change.
    EXPECT_TRUE(date.Set<DateTime>(day + TickDuration{1}));
    EXPECT_EQ(date.Current, 637'000'000'000'000'001);
    EXPECT_EQ(DateTicks::Of(DateTicks::Origin), 0);
}

TEST(StatKinds, WrongValueTypeThrowsInvalidCastAndChangesNothing) {
    FloatStat ink(350.0f, 1000.0f);
    EXPECT_THROW(ink.Get<int32_t>(), InvalidCastError);
    EXPECT_THROW(ink.Set<int32_t>(500), InvalidCastError);
    // Not even a double is converted for a float stat; the type must match exactly.
    EXPECT_THROW(ink.Set<double>(500.0), InvalidCastError);
    EXPECT_EQ(ink.Current, 350.0f);
    EXPECT_FALSE(ink.IsDirty());
    IntStat level(1, 5);
    EXPECT_THROW(level.Set<int64_t>(2), InvalidCastError);
}

TEST(StatKinds, ClearingDirtyRaisesNothing) {
    BoolStat stat(false);
    ChangeCounter changes(stat);
    // Setting the flag by hand raises Changed once, and clearing it adds nothing, hence the count
    // of 1.
    stat.SetIsDirty(true);
    stat.SetIsDirty(false);
    EXPECT_EQ(changes.count, 1);
}
