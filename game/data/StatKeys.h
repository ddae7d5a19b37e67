/*
 * Holds the keys under which PlayerData registers, reads and writes its stats. Saved values are
 * found by the text, so changing a string loses touch with older saves, while renaming only the
 * constant does not.
 */
#pragma once

namespace Game::Scripts::Models {

// Preference keys of the player's stats.
struct StatKeys {
    static constexpr const char* CurrencyAmount = "CurrencyAmount";
    static constexpr const char* PlayerLevel = "PlayerLevel";
    static constexpr const char* Vibration = "Vibration";
    static constexpr const char* Sound = "Sound";
    static constexpr const char* FirstLevelCompleted = "FirstLevelCompleted";
    static constexpr const char* LeaderboardLeagueTypeIndex = "LeaderboardLeagueTypeIndex";
    static constexpr const char* LeaderboardPosition = "LeaderboardPosition";
    static constexpr const char* InkAmount = "InkAmount";
    static constexpr const char* InkUpgradeLevel = "InkUpgradeLevel";
    static constexpr const char* IncomeUpgradeLevel = "IncomeUpgradeLevel";
};

}  // namespace Game::Scripts::Models
