/*
 * Gives typed access to the player's stats, with the property getters and setters going through
 * Read and Write. Both choose between two sources: the table from Stats() while PlayerStats has
 * none, and PlayerStats itself afterwards. The PlayerData object holds no values, so the choice is
 * made afresh on each access.
 */
#include "game/data/PlayerData.h"

#include <limits>

#include "game/data/StatKeys.h"
#include "platform/core/ProcessState.h"

namespace Game::Scripts::Models {

using namespace Korvald::Plugins::KorStats::Models;
using Plugins::KorStats::PlayerStats;
using Plugins::KorStats::StatTable;

namespace {
constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();

// Before the store is initialised the registered defaults answer, and take writes that are not
// persisted.
template <typename T>
T Read(const std::string& key) {
    // The key must be registered in CreateDefaultStats with the same value type, since the result
    // of At is dereferenced directly.
    if (!PlayerStats::Table()) return PlayerData::Stats()->At(key)->Get<T>();
    return PlayerStats::Get<T>(key);
}
template <typename T>
void Write(const std::string& key, const T& value) {
    // Makes the same choice as Read, so a value set before the store is initialised is read back
    // from the table it went into.
    if (!PlayerStats::Table())
        PlayerData::Stats()->At(key)->Set<T>(value);
    else
        PlayerStats::Set<T>(key, value);
}
}  // namespace

PlayerData& PlayerData::Instance() {
    static PlayerData instance;
    return instance;
}

// Builds new stat objects on each call, so two tables made here share no values. A new property
// needs an entry here as well as a key in StatKeys.
std::shared_ptr<StatTable> PlayerData::CreateDefaultStats() {
    auto table = std::make_shared<StatTable>();
    table->Add(StatKeys::CurrencyAmount, std::make_shared<IntStat>(0, IntMax));
    table->Add(StatKeys::PlayerLevel, std::make_shared<IntStat>(1, IntMax));
    table->Add(StatKeys::FirstLevelCompleted, std::make_shared<BoolStat>(false));
    table->Add(StatKeys::Vibration, std::make_shared<BoolStat>(true));
    table->Add(StatKeys::Sound, std::make_shared<BoolStat>(true));
    table->Add(StatKeys::LeaderboardLeagueTypeIndex, std::make_shared<IntStat>(-1, IntMax));
    table->Add(StatKeys::InkAmount, std::make_shared<FloatStat>(350.0f, std::numeric_limits<float>::max()));
    table->Add(StatKeys::InkUpgradeLevel, std::make_shared<IntStat>(1, IntMax));
    table->Add(StatKeys::IncomeUpgradeLevel, std::make_shared<IntStat>(1, IntMax));
    table->Add(StatKeys::LeaderboardPosition, std::make_shared<IntStat>(1, IntMax));
    return table;
}

const std::shared_ptr<StatTable>& PlayerData::Stats() {
    // The stats hold the loaded values: a fresh process starts from the defaults again.
    static std::shared_ptr<StatTable> stats = CreateDefaultStats();
    // A local static, so the reset is registered once, on the first call. It swaps the pointer for
    // a new table, and a copy of the old pointer taken earlier keeps the old table.
    static platform::ResetEntry reset([] { stats = CreateDefaultStats(); });
    return stats;
}

// Assigns into the existing table instead of replacing the pointer, so whoever already shares the
// table from Stats() sees the defaults too.
void PlayerData::ResetStats() { *Stats() = *CreateDefaultStats(); }

int32_t PlayerData::CurrencyAmount() const { return Read<int32_t>(StatKeys::CurrencyAmount); }
void PlayerData::SetCurrencyAmount(int32_t value) { Write<int32_t>(StatKeys::CurrencyAmount, value); }
int32_t PlayerData::PlayerLevel() const { return Read<int32_t>(StatKeys::PlayerLevel); }
void PlayerData::SetPlayerLevel(int32_t value) { Write<int32_t>(StatKeys::PlayerLevel, value); }
bool PlayerData::FirstLevelCompleted() const { return Read<bool>(StatKeys::FirstLevelCompleted); }
void PlayerData::SetFirstLevelCompleted(bool value) { Write<bool>(StatKeys::FirstLevelCompleted, value); }
bool PlayerData::Vibration() const { return Read<bool>(StatKeys::Vibration); }
void PlayerData::SetVibration(bool value) { Write<bool>(StatKeys::Vibration, value); }
bool PlayerData::Sound() const { return Read<bool>(StatKeys::Sound); }
void PlayerData::SetSound(bool value) { Write<bool>(StatKeys::Sound, value); }
// Asks for the stat before reading it: with no sound stat the answer is true and Sound() is not
// called, otherwise the player's own switch decides.
bool PlayerData::SoundOrDefault() const { return !PlayerStats::HasStat(StatKeys::Sound) || Sound(); }
int32_t PlayerData::LeaderboardLeagueIndex() const { return Read<int32_t>(StatKeys::LeaderboardLeagueTypeIndex); }
void PlayerData::SetLeaderboardLeagueIndex(int32_t value) {
    Write<int32_t>(StatKeys::LeaderboardLeagueTypeIndex, value);
}
float PlayerData::InkAmount() const { return Read<float>(StatKeys::InkAmount); }
void PlayerData::SetInkAmount(float value) { Write<float>(StatKeys::InkAmount, value); }
int32_t PlayerData::InkUpgradeLevel() const { return Read<int32_t>(StatKeys::InkUpgradeLevel); }
void PlayerData::SetInkUpgradeLevel(int32_t value) { Write<int32_t>(StatKeys::InkUpgradeLevel, value); }
int32_t PlayerData::IncomeUpgradeLevel() const { return Read<int32_t>(StatKeys::IncomeUpgradeLevel); }
void PlayerData::SetIncomeUpgradeLevel(int32_t value) { Write<int32_t>(StatKeys::IncomeUpgradeLevel, value); }
int32_t PlayerData::LeaderboardPosition() const { return Read<int32_t>(StatKeys::LeaderboardPosition); }
void PlayerData::SetLeaderboardPosition(int32_t value) { Write<int32_t>(StatKeys::LeaderboardPosition, value); }

}  // namespace Game::Scripts::Models
