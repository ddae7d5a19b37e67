/*
 * Defines the concrete stat records, one class for each value type. Get and Set in BaseStat
 * compare the requested type with GetStatType, then go through GetValue or SetValue, which carry
 * the value in a std::any. That any must hold exactly the type GetStatType names, or the cast
 * fails.
 */
#pragma once

#include <cstdint>
#include <string>

#include "kit/stats/BaseStat.h"

namespace Korvald::Plugins::KorStats::Models {

class BoolStat : public BaseStat {
public:
    explicit BoolStat(bool current) : Current(current) {}
    std::type_index GetStatType() const override { return typeid(bool); }
    // Writing this field directly bypasses SetValue, so the record isn't marked dirty, Changed
    // isn't raised and a save pass skips it.
    bool Current;

protected:
    std::any GetValue() const override { return Current; }
    bool SetValue(const std::any& value) override;
};

// Set clamps to [Min, Max]; the constructors do not clamp.
class IntStat : public BaseStat {
public:
    // Without a given value the record starts at its lower bound: IntStat(1, 10) holds 1, not 0.
    IntStat(int32_t min, int32_t max) : Min(min), Max(max), Current(min) {}
    IntStat(int32_t min, int32_t max, int32_t current) : Min(min), Max(max), Current(current) {}
    std::type_index GetStatType() const override { return typeid(int32_t); }
    int32_t Min, Max, Current;

protected:
    std::any GetValue() const override { return Current; }
    bool SetValue(const std::any& value) override;
};

// Changes only when the clamped value differs by at least the smallest positive normal float.
class FloatStat : public BaseStat {
public:
    FloatStat(float min, float max) : Min(min), Max(max), Current(min) {}
    FloatStat(float min, float max, float current) : Min(min), Max(max), Current(current) {}
    std::type_index GetStatType() const override { return typeid(float); }
    float Min, Max, Current;

protected:
    std::any GetValue() const override { return Current; }
    bool SetValue(const std::any& value) override;
};

// The same rules as IntStat over 64 bits, though PlayerStats stores it as text and not as an
// integer.
class LongStat : public BaseStat {
public:
    LongStat(int64_t min, int64_t max) : Min(min), Max(max), Current(min) {}
    LongStat(int64_t min, int64_t max, int64_t current) : Min(min), Max(max), Current(current) {}
    std::type_index GetStatType() const override { return typeid(int64_t); }
    int64_t Min, Max, Current;

protected:
    std::any GetValue() const override { return Current; }
    bool SetValue(const std::any& value) override;
};

// Holds a date-time as ticks; the range is the whole calendar.
class DateStat : public BaseStat {
public:
    explicit DateStat(DateTime current)
        : Min(DateTicks::MinTicks), Max(DateTicks::MaxTicks), Current(DateTicks::Of(current)) {}
    std::type_index GetStatType() const override { return typeid(DateTime); }
    // Tick counts, unlike the DateTime that Get and Set exchange; compare them with
    // DateTicks::Of(date).
    int64_t Min, Max, Current;

protected:
    // Converts back to DateTime, because Get<DateTime> would fail on an any that holds an int64_t.
    std::any GetValue() const override { return DateTicks::At(Current); }
    bool SetValue(const std::any& value) override;
};

// Has no range, so any text is kept whole, and only an equal text counts as no change.
class StringStat : public BaseStat {
public:
    explicit StringStat(std::string current) : Current(std::move(current)) {}
    std::type_index GetStatType() const override { return typeid(std::string); }
    std::string Current;

protected:
    std::any GetValue() const override { return Current; }
    bool SetValue(const std::any& value) override;
};

}  // namespace Korvald::Plugins::KorStats::Models
