#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "platform/core/Event.h"

namespace Korvald::Plugins::KorStats::Models {

// A date-time in 100-nanosecond ticks, the unit a DateStat stores.
using TickDuration = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
using DateTime = std::chrono::sys_time<TickDuration>;

// The calendar range a DateStat can hold, as tick counts since 0001-01-01 00:00:00.
struct DateTicks {
    static constexpr DateTime Origin =
        std::chrono::time_point_cast<TickDuration>(std::chrono::sys_days{std::chrono::year{1} / 1 / 1});
    static constexpr int64_t MinTicks = 0;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

    static int64_t Of(DateTime date) { return (date - Origin).count(); }
    static DateTime At(int64_t ticks) { return Origin + TickDuration{ticks}; }
    static bool InRange(int64_t ticks) { return ticks >= MinTicks && ticks <= MaxTicks; }
};

// One persisted value of one fixed type. Reading or writing it as any other type throws
// ZephyrUtils::InvalidCastError.
class BaseStat {
public:
    virtual ~BaseStat() = default;

    // Raised once for every real change of the value.
    platform::Event<> Changed;

    bool IsDirty() const { return _isDirty; }
    // Setting the flag raises Changed (when anyone listens); clearing it raises nothing.
    void SetIsDirty(bool dirty);

    template <typename T>
    T Get() const {
        ValidateType(typeid(T));
        return std::any_cast<T>(GetValue());
    }
    // Stores value; true when it changed the record.
    template <typename T>
    bool Set(const T& value) {
        ValidateType(typeid(T));
        return SetValue(std::any(value));
    }

    virtual std::type_index GetStatType() const = 0;
    void ValidateType(std::type_index type) const;

protected:
    virtual std::any GetValue() const = 0;
    // The kinds call this base version only when the value really changed: it marks the record
    // dirty and reports the change.
    virtual bool SetValue(const std::any& value);

private:
    bool _isDirty = false;
};

// Name of a stat value type as the store's messages print it ("System.Int32", ...).
std::string StatTypeName(std::type_index type);

}  // namespace Korvald::Plugins::KorStats::Models
