#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "kit/runtime/OrderedDictionary.h"
#include "kit/runtime/ZepLog.h"
#include "kit/stats/BaseStat.h"
#include "kit/stats/StatKinds.h"
#include "platform/core/ProcessState.h"
#include "platform/routines/Routine.h"

namespace Plugins::KorStats {

using Korvald::Plugins::KorStats::Models::BaseStat;
// Key name to stat record, in registration order.
using StatTable = ZephyrUtils::OrderedDictionary<std::string, std::shared_ptr<BaseStat>>;

// The persisted stats store: a table of typed records loaded from the preferences store at
// start and written back, only for records that changed, every 15 s of real time and whenever
// the game asks. Booleans are stored as integers 0/1; 64-bit values and dates (as ticks) as
// decimal text.
class PlayerStats {
public:
    // Adopts the table (shared with its owner), loads stored values or writes the defaults, and
    // starts the periodic save routine. A stored value the record cannot hold (another type,
    // NULL, not finite, outside [Min, Max]) is replaced by the record's default, or the nearest
    // bound for a value out of range, with one warning; the sane value is written back.
    static void Initialize(std::shared_ptr<StatTable> table);

    static bool HasStat(const std::string& key);
    // Unknown keys throw std::out_of_range; a type other than the stat's own throws
    // ZephyrUtils::InvalidCastError.
    template <typename T>
    static T Get(const std::string& key) {
        return Entry(key).Get<T>();
    }
    template <typename T>
    static void Set(const std::string& key, const T& value) {
        Entry(key).Set<T>(value);
    }
    static void Set(const std::string& key, const char* value) { Set<std::string>(key, value); }

    // Writes every dirty record in one transaction and clears the flags once it is committed.
    // False when something could not be stored: those records stay dirty, and the save routine
    // tries again every RetryInterval seconds until it succeeds.
    static bool SaveDirtyStats();
    // The same, with the caller's own writes (other keys of the preferences store) run first in
    // the same transaction, so that they and the stats land together or not at all.
    static bool SaveDirtyStats(const std::function<void()>& alongside);

    // Whether the last save failed; raised with the new value when that changes.
    static bool IsSaveFailing() { return _saveFailing; }
    static inline platform::Event<bool> SaveFailingChanged;

    // Back to before Initialize (a new run in the same process): no table adopted, no failure.
    static void Reset();

    static ZephyrLog::ZepLog& Log();
    // The adopted table; null before Initialize.
    static const std::shared_ptr<StatTable>& Table() { return _stats; }

    // Seconds of real time between save passes, and between attempts while saving fails.
    static constexpr float SaveInterval = 15.0f;
    static constexpr float RetryInterval = 2.0f;

private:
    static BaseStat& Entry(const std::string& key);
    static void PopulateFromPreferences(const std::string& key);
    static bool SaveToPreferences(const std::string& key, std::type_index type);
    static void SetSaveFailing(bool failing);
    static platform::Routine SavePlayerStatsCoroutine(float waitTime);

    static inline std::shared_ptr<StatTable> _stats;
    static inline bool _saveFailing = false;
    static inline platform::ResetEntry _reset{[] { Reset(); }};
};

}  // namespace Plugins::KorStats
