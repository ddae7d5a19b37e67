#include "kit/runtime/DateTimeExtensions.h"

namespace ZephyrUtils {

DateTime DateTimeExtensions::FromUnixTimestamp(int32_t timestamp) {
    if (timestamp <= 0) return MinValue;
    return Epoch + std::chrono::seconds{timestamp};
}

DateTime DateTimeExtensions::FromUnixTimestamp(int64_t timestamp) {
    if (timestamp <= 0) return MinValue;
    // A timestamp past the calendar's end is not a date: read it as none rather than fail.
    if (timestamp > (MaxValue - Epoch).count()) return MinValue;
    return Epoch + std::chrono::milliseconds{timestamp};
}

}  // namespace ZephyrUtils
