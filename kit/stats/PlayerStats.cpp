/*
 * Loads typed stat records from the preferences store, hands out their values by key and writes
 * changed ones back. Initialize comes first: it adopts the table, lets each stored entry replace
 * its record after a check, stores defaults for absent keys and then starts the save routine.
 * Later, Set marks records dirty and SaveDirtyStats gathers them into one transaction, clearing
 * their flags only after an outermost commit. The table and the failure flag are static, so the
 * routine and direct callers share them, and a failed save by either shortens the routine's wait.
 */
#include "kit/stats/PlayerStats.h"

#include <algorithm>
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
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/time/Time.h"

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
    // to_chars gives the shortest text that reads back as the same float (0.1f becomes "0.1") and
    // adds no terminating null, so the string is built from the end pointer.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}
// The invariant culture's general pattern.
std::string Text(DateTime v) {
    using namespace std::chrono;
    // Rounds down, not toward zero, because dates before 1970 have negative counts: 1969-12-31
    // 18:00 is -6 h, which must give day -1 and 18:00, not day 0 and a negative time.
    auto day = floor<days>(v);
    year_month_day ymd{day};
    hh_mm_ss<seconds> time{floor<seconds>(v - day)};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

// Accepts a text only when the number fills it completely. "12x", " 5", "+5", an empty text and a
// number beyond 64 bits all give nullopt, so a damaged entry is never half read.
std::optional<int64_t> ParseInt64(const std::string& text) {
    int64_t value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string WrongType(std::type_index type) {
    return "Wrong Type " + StatTypeName(type) + " in default player data dictionary ";
}

using StoredValue = platform::Preferences::StoredValue;
using ValueType = platform::Preferences::ValueType;
using Kind = StoredValue::Kind;

// A record's default: its value before the load, kept inside its own range.
template <typename Stat>
auto Bounded(const Stat& stat) {
    // Min is tested first, so a record whose Min exceeds its Max yields Min or Max without
    // undefined behaviour: Current 0 with Min 5 and Max 1 gives 5. For a DateStat the result is in
    // ticks.
    auto value = stat.Current;
    if (value < stat.Min) return stat.Min;
    if (value > stat.Max) return stat.Max;
    return value;
}
// Chosen over the template for float records, since a NaN would pass both of its comparisons
// unnoticed. Raising the upper bound to at least Min keeps std::clamp's precondition: Min 5 and
// Max 1 clamp to 5..5.
float Bounded(const FloatStat& stat) {
    if (!std::isfinite(stat.Current)) return stat.Min;
    return std::clamp(stat.Current, stat.Min, std::max(stat.Min, stat.Max));
}

// The checks below give the value a record takes from a stored entry; `problem` says what was
// wrong with the entry (empty when nothing was).
template <typename T>
T InRange(T value, T min, T max, std::string& problem) {
    // An accepted value leaves problem untouched, which callers read as success. With 0..10, a
    // stored 12 returns 10 and the problem "outside 0..10".
    if (value >= min && value <= max) return value;
    problem = "outside " + Text(min) + ".." + Text(max);
    return value < min ? min : max;
}

// Works in 64 bits even for int32 records, so 3000000000 is brought down to the record's Max
// before the caller narrows it, instead of wrapping to a negative number.
int64_t CheckedInteger(const StoredValue& stored, int64_t min, int64_t max, int64_t fallback, std::string& problem) {
    if (stored.type != ValueType::Int || stored.kind != Kind::Integer) {
        problem = "not an integer";
        return fallback;
    }
    return InRange(stored.integer, min, max, problem);
}

float CheckedFloat(const StoredValue& stored, float min, float max, float fallback, std::string& problem) {
    const bool number = stored.kind == Kind::Real || stored.kind == Kind::Integer;
    if (stored.type != ValueType::Float || !number) {
        problem = "not a number";
        return fallback;
    }
    // A whole number stored in a float entry is accepted too, so both representations meet in one
    // double.
    const double value = stored.kind == Kind::Real ? stored.real : static_cast<double>(stored.integer);
    if (!std::isfinite(value)) {
        problem = "not a finite number";
        return fallback;
    }
    // Compared as double before the narrowing below: 1e300 against a Max of 100 returns 100,
    // whereas converting it to float first would be undefined.
    if (value < min || value > max) {
        problem = "outside " + Text(min) + ".." + Text(max);
        return value < min ? min : max;
    }
    return static_cast<float>(value);
}

bool CheckedBool(const StoredValue& stored, bool fallback, std::string& problem) {
    // Only exactly 0 or 1 counts; a 2 is reported and replaced by the default rather than read as
    // true.
    if (stored.type != ValueType::Int || stored.kind != Kind::Integer || (stored.integer != 0 && stored.integer != 1)) {
        problem = "not a boolean (0 or 1)";
        return fallback;
    }
    return stored.integer == 1;
}

std::string CheckedText(const StoredValue& stored, const std::string& fallback, std::string& problem) {
    if (stored.type != ValueType::String || stored.kind != Kind::Text) {
        problem = "not a text";
        return fallback;
    }
    return stored.bytes;
}

// 64-bit values are kept as decimal text.
std::optional<int64_t> StoredDecimal(const StoredValue& stored) {
    if (stored.type != ValueType::String || stored.kind != Kind::Text) return std::nullopt;
    return ParseInt64(stored.bytes);
}

int64_t CheckedDecimal(const StoredValue& stored, int64_t min, int64_t max, int64_t fallback, std::string& problem) {
    std::optional<int64_t> value = StoredDecimal(stored);
    if (!value) {
        problem = "not a 64-bit integer";
        return fallback;
    }
    return InRange(*value, min, max, problem);
}

DateTime CheckedDate(const StoredValue& stored, DateTime fallback, std::string& problem) {
    std::optional<int64_t> raw = StoredDecimal(stored);
    if (!raw) {
        problem = "not a date";
        return fallback;
    }
    int64_t ticks = *raw;
    // A plain tick count is used directly; anything outside the calendar is tried as the binary
    // form. For example, 2^62 + t lies above MaxTicks, and the mask strips the high bit and leaves
    // t. The mask works on an unsigned copy, so negative entries are handled as well.
    if (!DateTicks::InRange(ticks)) {
        PlayerStats::Log().Debug("Incoming value was saved as Binary");
        // The 64-bit binary form keeps the ticks in the low 62 bits and the kind above them.
        ticks = static_cast<int64_t>(static_cast<uint64_t>(*raw) & 0x3FFF'FFFF'FFFF'FFFFull);
    }
    // Checked again because 62 bits reach about 4.6e18, beyond MaxTicks at about 3.2e18, so
    // masking alone doesn't guarantee a valid date.
    if (!DateTicks::InRange(ticks)) {
        problem = "not a date";
        return fallback;
    }
    return DateTicks::At(ticks);
}

// Reports a load: the store's debug line, or the warning for an entry that could not be used as
// stored.
void Loaded(const std::string& key, const StoredValue& stored, const std::string& problem, const std::string& shown,
            const char* withKey) {
    if (problem.empty())
        PlayerStats::Log().Debug("Value " + shown + withKey + key + " Loaded");
    else
        platform::Log::Warning("PlayerStats: \"" + key + "\" holds " + stored.Describe() + ", " + problem + "; using " +
                               shown);
}

}  // namespace

ZephyrLog::ZepLog& PlayerStats::Log() {
    // Built on the first call, so other static initializers can log without depending on the order
    // in which files are initialized.
    static ZephyrLog::ZepLog log("PlayerStats", ZephyrLog::DebugLevels::Info);
    return log;
}

BaseStat& PlayerStats::Entry(const std::string& key) {
    if (!_stats) throw std::out_of_range("The given key '" + key + "' was not present in the dictionary.");
    const auto& entry = _stats->At(key);
    if (!entry) throw std::out_of_range("The stat under key '" + key + "' is empty.");
    return *entry;
}

// Sets the failure flag directly, so SaveFailingChanged isn't raised. With no table, HasStat
// answers false, Entry throws, and SaveDirtyStats without extra writes returns true.
void PlayerStats::Reset() {
    _stats.reset();
    _saveFailing = false;
}

bool PlayerStats::HasStat(const std::string& key) { return _stats && _stats->ContainsKey(key); }

void PlayerStats::Initialize(std::shared_ptr<StatTable> table) {
    _stats = std::move(table);
    // A null table becomes an empty one, so later lookups meet a missing key and not a missing
    // table.
    if (!_stats) _stats = std::make_shared<StatTable>();
    for (size_t i = 0; i < _stats->Count(); ++i) {
        // Walking by index suits the loop body, which replaces the record under a key but adds and
        // removes no keys.
        const std::string key = _stats->EntryAt(i).first;
        if (Prefs::HasKey(key)) {
            PopulateFromPreferences(key);
        } else {
            SaveToPreferences(key, Entry(key).GetStatType());
        }
    }
    // Started last, so the routine's first pass works on loaded records and not on the registered
    // defaults.
    ZephyrCoroutine::CoroutineController::StartCoroutine(SavePlayerStatsCoroutine(SaveInterval));
}

// Puts a new record into the table slot instead of calling Set, so a normal load neither marks the
// record dirty nor raises Changed. Subscribers and pointers attached to the registered record
// don't carry over to the new one; attach them after Initialize.
void PlayerStats::PopulateFromPreferences(const std::string& key) {
    std::shared_ptr<BaseStat>& slot = _stats->At(key);
    const std::type_index type = slot->GetStatType();
    Log().Debug("Populating " + key);
    const std::optional<StoredValue> stored = Prefs::Read(key);
    if (!stored) return;  // vanished since HasKey: the registered default stays
    std::string problem;
    if (type == typeid(int32_t)) {
        auto& old = dynamic_cast<IntStat&>(*slot);
        auto value = static_cast<int32_t>(CheckedInteger(*stored, old.Min, old.Max, Bounded(old), problem));
        // The new record is fully built from old.Min and old.Max before the assignment releases
        // the slot's hold on the old one. Don't use old after this line.
        slot = std::make_shared<IntStat>(old.Min, old.Max, value);
        Loaded(key, *stored, problem, Text(value), " with Key ");
    } else if (type == typeid(float)) {
        auto& old = dynamic_cast<FloatStat&>(*slot);
        float value = CheckedFloat(*stored, old.Min, old.Max, Bounded(old), problem);
        slot = std::make_shared<FloatStat>(old.Min, old.Max, value);
        Loaded(key, *stored, problem, Text(value), " with Key ");
    } else if (type == typeid(std::string)) {
        auto& old = dynamic_cast<StringStat&>(*slot);
        std::string value = CheckedText(*stored, old.Current, problem);
        slot = std::make_shared<StringStat>(value);
        Loaded(key, *stored, problem, Text(value), " with Key ");
    } else if (type == typeid(bool)) {
        auto& old = dynamic_cast<BoolStat&>(*slot);
        bool value = CheckedBool(*stored, old.Current, problem);
        slot = std::make_shared<BoolStat>(value);
        Loaded(key, *stored, problem, Text(value), " with Key ");
    } else if (type == typeid(int64_t)) {
        auto& old = dynamic_cast<LongStat&>(*slot);
        int64_t value = CheckedDecimal(*stored, old.Min, old.Max, Bounded(old), problem);
        slot = std::make_shared<LongStat>(old.Min, old.Max, value);
        Loaded(key, *stored, problem, Text(value), " with key ");
    } else if (type == typeid(DateTime)) {
        auto& old = dynamic_cast<DateStat&>(*slot);
        // Bounded works on the record's ticks, so the fallback is turned back into a date here.
        DateTime value = CheckedDate(*stored, DateTicks::At(Bounded(old)), problem);
        slot = std::make_shared<DateStat>(value);
        Loaded(key, *stored, problem, Text(value), " with key ");
    } else {
        // Reached for a record whose type has no branch above, such as double. A new stat kind
        // needs a branch both here and in SaveToPreferences.
        throw InvalidCastError(WrongType(type));
    }
    // The sane value replaces the unusable one at once; if that fails the next pass tries again.
    if (!problem.empty() && !SaveToPreferences(key, type)) _stats->At(key)->SetIsDirty(true);
}

// Reads the value through Get, so type must be the record's own or the type check throws. The
// stored forms must match what the Checked functions accept: a bool goes out as 1 or 0, and a long
// or date as decimal text.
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
        // Ticks since year 1, the same scale CheckedDate reads: 1970-01-01 is written as
        // "621355968000000000".
        written = Prefs::SetString(key, std::to_string(DateTicks::Of(value)));
        shown = Text(value);
    } else {
        throw InvalidCastError(WrongType(type));
    }
    Log().Debug("Value " + shown + " with Key " + key + " Saved");
    return written;
}

bool PlayerStats::SaveDirtyStats() { return SaveDirtyStats({}); }

// Runs the caller's writes, then those of the dirty records, and commits only if each record write
// succeeded. Flags are cleared after the commit, so a failure on the third of five records leaves
// all five dirty for the next pass.
bool PlayerStats::SaveDirtyStats(const std::function<void()>& alongside) {
    // Inside a caller's transaction our commit is not the durable one, so the flags stay set and
    // the next pass writes those records again.
    const auto dirty = [](const auto& entry) { return entry.second && entry.second->IsDirty(); };
    // Nothing dirty counts as a successful save and ends a failing state. With alongside given,
    // the transaction runs even when no stat changed, because the caller's writes still have to
    // land.
    if (!alongside && (!_stats || std::none_of(_stats->begin(), _stats->end(), dirty))) {
        SetSaveFailing(false);
        return true;
    }
    const platform::Preferences* store = Prefs::Current();
    // Must be read before scope opens, since our own transaction would otherwise count as an outer
    // one and the flags would never be cleared.
    const bool nested = store && store->TransactionDepth() > 0;
    Prefs::Transaction scope;
    if (alongside) alongside();
    std::vector<std::pair<std::string, BaseStat*>> written;
    bool complete = true;
    for (size_t i = 0; _stats && i < _stats->Count(); ++i) {
        const auto& [key, stat] = _stats->EntryAt(i);
        if (!stat || !stat->IsDirty()) continue;
        if (SaveToPreferences(key, stat->GetStatType()))
            written.emplace_back(key, stat.get());
        else
            complete = false;
    }
    // After a failed write, land none of the transaction's writes.
    const bool committed = complete && scope.Commit();
    if (committed && !nested) {
        for (const auto& [key, stat] : written) {
            stat->SetIsDirty(false);
            Log().Debug(" " + key + " stat saved as " + StatTypeName(stat->GetStatType()));
        }
    }
    // A nested commit also reports success here, although its records stay dirty until an
    // outermost pass.
    SetSaveFailing(!committed);
    return committed;
}

void PlayerStats::SetSaveFailing(bool failing) {
    // Lets only a change through, so a long outage logs one error and raises one event, not one
    // per retry.
    if (failing == _saveFailing) return;
    _saveFailing = failing;
    if (failing)
        platform::Log::Error("PlayerStats: progress can't be saved; trying again every " + Text(RetryInterval) + " s");
    else
        platform::Log::Info("PlayerStats: progress is saved again");
    // Raised after the flag is set, so a subscriber that calls IsSaveFailing gets the same answer
    // as the event's argument.
    SaveFailingChanged.Raise(failing);
}

// Saves first and waits afterwards, forever. With a waitTime of 15, passes are 15 s apart while
// saving works and 2 s apart while it fails.
platform::Routine PlayerStats::SavePlayerStatsCoroutine(float waitTime) {
    while (true) {
        SaveDirtyStats();
        // While saving fails, the next attempt comes sooner than the regular pass.
        const double attempted = platform::Time::realtimeSinceStartup();
        co_yield platform::WaitUntil{[attempted, waitTime] {
            const double waited = platform::Time::realtimeSinceStartup() - attempted;
            // The flag is read at each check and not captured: if a save requested by the game
            // fails 5 s into the wait, the condition holds at once, because 5 is already past
            // RetryInterval.
            return waited >= waitTime || (_saveFailing && waited >= RetryInterval);
        }};
    }
}

}  // namespace Plugins::KorStats
