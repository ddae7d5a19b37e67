#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>

namespace ZephyrUtils {

// A UTC date-time with millisecond resolution, over the calendar years 1 to 9999.
using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

// Conversions from Unix timestamps.
class DateTimeExtensions {
public:
    // 0001-01-01 00:00:00 UTC, the earliest representable date-time; stands for "no date".
    static constexpr DateTime MinValue =
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::sys_days{std::chrono::year{1} / 1 / 1});
    // 9999-12-31 23:59:59.999 UTC, the latest representable date-time.
    static constexpr DateTime MaxValue = std::chrono::time_point_cast<std::chrono::milliseconds>(
                                             std::chrono::sys_days{std::chrono::year{10000} / 1 / 1}) -
                                         std::chrono::milliseconds{1};
    static constexpr DateTime Epoch{};

    // Seconds since 1970-01-01 00:00:00 UTC; zero or negative gives MinValue.
    static DateTime FromUnixTimestamp(int32_t timestamp);
    // Milliseconds since 1970-01-01 00:00:00 UTC; zero or negative, or beyond MaxValue, gives MinValue.
    static DateTime FromUnixTimestamp(int64_t timestamp);
    // Other spellings of a signed 64-bit integer (long long where int64_t is long) take the
    // millisecond form.
    template <std::signed_integral T>
    requires(sizeof(T) == 8 && !std::same_as<T, int64_t>) static DateTime FromUnixTimestamp(T timestamp) {
        return FromUnixTimestamp(static_cast<int64_t>(timestamp));
    }
};

}  // namespace ZephyrUtils
