#include "kit/stats/StatKinds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvald::Plugins::KorStats::Models {

namespace {
template <typename T>
T Clamp(T value, T min, T max) {
    // Written out rather than std::clamp: a record whose Min exceeds its Max must not be UB.
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
}  // namespace

bool BoolStat::SetValue(const std::any& value) {
    bool v = std::any_cast<bool>(value);
    if (v == Current) return false;
    Current = v;
    return BaseStat::SetValue(value);
}

bool IntStat::SetValue(const std::any& value) {
    int32_t v = Clamp(std::any_cast<int32_t>(value), Min, Max);
    if (v == Current) return false;
    Current = v;
    return BaseStat::SetValue(value);
}

bool FloatStat::SetValue(const std::any& value) {
    float v = Clamp(std::any_cast<float>(value), Min, Max);
    // A NaN is never stored; one already held (built so) gives way to any number.
    if (std::isnan(v)) return false;
    if (!std::isnan(Current) && !(std::fabs(v - Current) >= std::numeric_limits<float>::min())) return false;
    Current = v;
    return BaseStat::SetValue(value);
}

bool LongStat::SetValue(const std::any& value) {
    int64_t v = Clamp(std::any_cast<int64_t>(value), Min, Max);
    if (v == Current) return false;
    Current = v;
    return BaseStat::SetValue(value);
}

bool DateStat::SetValue(const std::any& value) {
    int64_t v = Clamp(DateTicks::Of(std::any_cast<DateTime>(value)), Min, Max);
    if (v == Current) return false;
    Current = v;
    return BaseStat::SetValue(value);
}

bool StringStat::SetValue(const std::any& value) {
    const auto& v = std::any_cast<const std::string&>(value);
    if (v == Current) return false;
    Current = v;
    return BaseStat::SetValue(value);
}

}  // namespace Korvald::Plugins::KorStats::Models
