#include "kit/stats/PlayerStats.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "kit/runtime/InvalidCastError.h"
#include "kit/runtime/TypeName.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/prefs/Prefs.h"

namespace Plugins::KorStats {

using namespace Korvald::Plugins::KorStats::Models;
using platform::Prefs;
using ZephyrUtils::InvalidCastError;

namespace {

std::string Text(int32_t v) { return std::to_string(v); }
std::string Text(int64_t v) { return std::to_string(v); }
std::string Text(bool v) { return v ? "True" : "False"; }
std::string Text(const std::string& v) { return v; }
std::string Text(float v) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}
// The invariant culture's general pattern.
std::string Text(DateTime v) {
    using namespace std::chrono;
    auto day = floor<days>(v);
    year_month_day ymd{day};
    hh_mm_ss<seconds> time{floor<seconds>(v - day)};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return buffer;
}

std::optional<int64_t> ParseInt64(const std::string& text) {
    int64_t value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string WrongType(std::type_index type) {
    return "Wrong Type " + StatTypeName(type) + " in default player data dictionary ";
}

}  // namespace

ZephyrLog::ZepLog& PlayerStats::Log() {
    static ZephyrLog::ZepLog log("PlayerStats", ZephyrLog::DebugLevels::Info);
    return log;
}

BaseStat& PlayerStats::Entry(const std::string& key) {
    if (!_stats) throw std::out_of_range("The given key '" + key + "' was not present in the dictionary.");
    const auto& entry = _stats->At(key);
    if (!entry) throw std::out_of_range("The stat under key '" + key + "' is empty.");
    return *entry;
}

bool PlayerStats::HasStat(const std::string& key) { return _stats && _stats->ContainsKey(key); }

void PlayerStats::Initialize(std::shared_ptr<StatTable> table) {
    _stats = std::move(table);
    if (!_stats) _stats = std::make_shared<StatTable>();
    for (size_t i = 0; i < _stats->Count(); ++i) {
        const std::string key = _stats->EntryAt(i).first;
        if (Prefs::HasKey(key)) {
            PopulateFromPreferences(key);
        } else {
            SaveToPreferences(key, Entry(key).GetStatType());
        }
    }
    ZephyrCoroutine::CoroutineController::StartCoroutine(SavePlayerStatsCoroutine(SaveInterval));
}

template <typename T>
T PlayerStats::LoadValueFromPreferences(const std::string& key) {
    if constexpr (std::is_same_v<T, int32_t>) {
        return Prefs::GetInt(key);
    } else if constexpr (std::is_same_v<T, float>) {
        return Prefs::GetFloat(key);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Prefs::GetString(key);
    } else if constexpr (std::is_same_v<T, bool>) {
        return Prefs::GetInt(key) != 0;
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return ParseInt64(Prefs::GetString(key)).value_or(0);
    } else {
        throw InvalidCastError(WrongType(typeid(T)));
    }
}

void PlayerStats::PopulateFromPreferences(const std::string& key) {
    std::shared_ptr<BaseStat>& slot = _stats->At(key);
    const std::type_index type = slot->GetStatType();
    Log().Debug("Populating " + key);
    if (type == typeid(int32_t)) {
        auto value = LoadValueFromPreferences<int32_t>(key);
        auto& old = dynamic_cast<IntStat&>(*slot);
        slot = std::make_shared<IntStat>(old.Min, old.Max, value);
        Log().Debug("Value " + Text(value) + " with Key " + key + " Loaded");
    } else if (type == typeid(float)) {
        auto value = LoadValueFromPreferences<float>(key);
        auto& old = dynamic_cast<FloatStat&>(*slot);
        slot = std::make_shared<FloatStat>(old.Min, old.Max, value);
        Log().Debug("Value " + Text(value) + " with Key " + key + " Loaded");
    } else if (type == typeid(std::string)) {
        auto value = LoadValueFromPreferences<std::string>(key);
        slot = std::make_shared<StringStat>(value);
        Log().Debug("Value " + Text(value) + " with Key " + key + " Loaded");
    } else if (type == typeid(bool)) {
        auto value = LoadValueFromPreferences<bool>(key);
        slot = std::make_shared<BoolStat>(value);
        Log().Debug("Value " + Text(value) + " with Key " + key + " Loaded");
    } else if (type == typeid(int64_t)) {
        auto value = LoadValueFromPreferences<int64_t>(key);
        auto& old = dynamic_cast<LongStat&>(*slot);
        slot = std::make_shared<LongStat>(old.Min, old.Max, value);
        Log().Debug("Value " + Text(value) + " with key " + key + " Loaded");
    } else if (type == typeid(DateTime)) {
        int64_t raw = LoadValueFromPreferences<int64_t>(key);
        int64_t ticks = raw;
        if (!DateTicks::InRange(ticks)) {
            Log().Debug("Incoming value was saved as Binary");
            // The 64-bit binary form keeps the ticks in the low 62 bits and the kind above them.
            ticks = static_cast<int64_t>(static_cast<uint64_t>(raw) & 0x3FFF'FFFF'FFFF'FFFFull);
        }
        if (!DateTicks::InRange(ticks)) {
            // Neither form: keep the registered default rather than fail the whole start-up.
            Log().Error("Value " + std::to_string(raw) + " with key " + key + " is not a date");
            return;
        }
        DateTime date = DateTicks::At(ticks);
        slot = std::make_shared<DateStat>(date);
        Log().Debug("Value " + Text(date) + " with key " + key + " Loaded");
    } else {
        throw InvalidCastError(WrongType(type));
    }
}

bool PlayerStats::SaveToPreferences(const std::string& key, std::type_index type) {
    bool written = false;
    std::string shown;
    if (type == typeid(int32_t)) {
        auto value = Get<int32_t>(key);
        written = Prefs::SetInt(key, value);
        shown = Text(value);
    } else if (type == typeid(float)) {
        auto value = Get<float>(key);
        written = Prefs::SetFloat(key, value);
        shown = Text(value);
    } else if (type == typeid(std::string)) {
        auto value = Get<std::string>(key);
        written = Prefs::SetString(key, value);
        shown = Text(value);
    } else if (type == typeid(bool)) {
        auto value = Get<bool>(key);
        written = Prefs::SetInt(key, value ? 1 : 0);
        shown = Text(value);
    } else if (type == typeid(int64_t)) {
        auto value = Get<int64_t>(key);
        written = Prefs::SetString(key, std::to_string(value));
        shown = Text(value);
    } else if (type == typeid(DateTime)) {
        auto value = Get<DateTime>(key);
        written = Prefs::SetString(key, std::to_string(DateTicks::Of(value)));
        shown = Text(value);
    } else {
        throw InvalidCastError(WrongType(type));
    }
    Log().Debug("Value " + shown + " with Key " + key + " Saved");
    return written;
}

void PlayerStats::SaveDirtyStats() {
    if (!_stats) return;
    for (size_t i = 0; i < _stats->Count(); ++i) {
        const auto& [key, stat] = _stats->EntryAt(i);
        if (!stat || !stat->IsDirty()) continue;
        // A failed write keeps the record dirty, so the next pass tries again.
        if (!SaveToPreferences(key, stat->GetStatType())) continue;
        stat->SetIsDirty(false);
        Log().Debug(" " + key + " stat saved as " + StatTypeName(stat->GetStatType()));
    }
}

platform::Routine PlayerStats::SavePlayerStatsCoroutine(float waitTime) {
    while (true) {
        SaveDirtyStats();
        co_yield platform::WaitSecondsRealtime{waitTime};
    }
}

}  // namespace Plugins::KorStats
