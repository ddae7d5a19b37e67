#pragma once

#include <cstdint>
#include <memory>

#include "kit/stats/PlayerStats.h"

namespace Game::Scripts::Models {

// The player's persisted model: one property per stat over the stats store.
class PlayerData {
public:
    static PlayerData& Instance();
    // The registered defaults; after PlayerStats::Initialize(Stats()) the live table.
    static const std::shared_ptr<Plugins::KorStats::StatTable>& Stats();
    // A fresh table of the ten stats with their first-launch defaults, in registration order.
    static std::shared_ptr<Plugins::KorStats::StatTable> CreateDefaultStats();
    // Puts the registered defaults back into Stats() (a new run of the game in the same process).
    static void ResetStats();

    int32_t CurrencyAmount() const;
    void SetCurrencyAmount(int32_t value);
    int32_t PlayerLevel() const;
    void SetPlayerLevel(int32_t value);
    bool FirstLevelCompleted() const;
    void SetFirstLevelCompleted(bool value);
    bool Vibration() const;
    void SetVibration(bool value);
    // Whether the game plays its effects and music.
    bool Sound() const;
    void SetSound(bool value);
    // The switch, or its default (on) while the stats are not loaded yet.
    bool SoundOrDefault() const;
    // Stored under "LeaderboardLeagueTypeIndex"; -1 until a league is chosen.
    int32_t LeaderboardLeagueIndex() const;
    void SetLeaderboardLeagueIndex(int32_t value);
    float InkAmount() const;
    void SetInkAmount(float value);
    int32_t InkUpgradeLevel() const;
    void SetInkUpgradeLevel(int32_t value);
    int32_t IncomeUpgradeLevel() const;
    void SetIncomeUpgradeLevel(int32_t value);
    int32_t LeaderboardPosition() const;
    void SetLeaderboardPosition(int32_t value);

private:
    PlayerData() = default;
};

}  // namespace Game::Scripts::Models
