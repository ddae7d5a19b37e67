/*
 * Checks the conversion of Unix timestamps to dates with millisecond precision, where the width of
 * the integer argument selects the unit. Timestamps at or below zero and those past the end of the
 * calendar are expected to give MinValue.
 */
#include "kit/runtime/DateTimeExtensions.h"

#include <gtest/gtest.h>

#include <climits>

using namespace std::chrono;
using ZephyrUtils::DateTime;
using ZephyrUtils::DateTimeExtensions;

namespace {

// The day is cast to milliseconds first, so the smaller units add without loss. Parts left out are
// zero, which means midnight.
DateTime At(year_month_day day, hours h = {}, minutes m = {}, seconds s = {}, milliseconds ms = {}) {
    return time_point_cast<milliseconds>(sys_days{day}) + h + m + s + ms;
}

TEST(DateTimeExtensions, MinValueIsTheFirstDayOfYearOne) {
    EXPECT_EQ(DateTimeExtensions::MinValue, At(year{1} / 1 / 1));
    EXPECT_EQ(DateTimeExtensions::MaxValue, At(year{9999} / 12 / 31, 23h, 59min, 59s, 999ms));
}

TEST(DateTimeExtensions, ZeroAndNegativeTimestampsGiveTheEarliestDate) {
    // Zero does not give the first instant of 1970 but MinValue, just as negative input does.
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(0), DateTimeExtensions::MinValue);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(-5), DateTimeExtensions::MinValue);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(INT32_MIN), DateTimeExtensions::MinValue);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(int64_t{0}), DateTimeExtensions::MinValue);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(int64_t{-1}), DateTimeExtensions::MinValue);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(INT64_MIN), DateTimeExtensions::MinValue);
}

TEST(DateTimeExtensions, ThirtyTwoBitFormCountsSecondsAndSixtyFourBitFormMilliseconds) {
    // A plain literal is an int and takes the form that counts seconds; int64_t and long long
    // arguments must both reach the millisecond form.
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(1), At(year{1970} / 1 / 1, 0h, 0min, 1s));
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(int64_t{1}), At(year{1970} / 1 / 1, 0h, 0min, 0s, 1ms));
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(1LL), At(year{1970} / 1 / 1, 0h, 0min, 0s, 1ms));
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(INT32_MAX), At(year{2038} / 1 / 19, 3h, 14min, 7s));
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(int64_t{1700000000123}),
              At(year{2023} / 11 / 14, 22h, 13min, 20s, 123ms));
}

TEST(DateTimeExtensions, MillisecondsPastTheCalendarGiveTheEarliestDate) {
    int64_t last = (DateTimeExtensions::MaxValue - DateTimeExtensions::Epoch).count();
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(last), DateTimeExtensions::MaxValue);
    // One millisecond past the last valid value falls back to MinValue and is not clamped to
    // MaxValue.
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(last + 1), DateTimeExtensions::MinValue);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(INT64_MAX), DateTimeExtensions::MinValue);
}

}  // namespace
