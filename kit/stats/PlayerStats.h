#pragma once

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
    // starts the periodic save routine.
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

    // Writes every dirty record and clears its flag.
    static void SaveDirtyStats();

    static ZephyrLog::ZepLog& Log();
    // The adopted table; null before Initialize.
    static const std::shared_ptr<StatTable>& Table() { return _stats; }

    // Seconds of real time between save passes.
    static constexpr float SaveInterval = 15.0f;

private:
    static BaseStat& Entry(const std::string& key);
    static void PopulateFromPreferences(const std::string& key);
    static bool SaveToPreferences(const std::string& key, std::type_index type);
    template <typename T>
    static T LoadValueFromPreferences(const std::string& key);
    static platform::Routine SavePlayerStatsCoroutine(float waitTime);

    static inline std::shared_ptr<StatTable> _stats;
    static inline platform::ResetEntry _reset{[] { _stats.reset(); }};
};

}  // namespace Plugins::KorStats
