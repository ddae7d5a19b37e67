#pragma once

#include <algorithm>
#include <cstdint>

namespace Game::Scripts {

// Economy constants: upgrade prices, ink capacity and the income a level pays.
struct GameConfig {
    // Price of an upgrade = current upgrade level x this many coins.
    static constexpr int RequiredCoinMultiplier = 125;
    // Ink capacity one ink upgrade adds.
    static constexpr float UpgradedInkAmountConstant = 100.0f;
    // Coins each income level above the first adds to every level's reward.
    static constexpr float UpgradedIncomeAmountConstant = 100.0f;

    // What an income level adds to the base reward: (level - 1) x the income step.
    static constexpr int64_t IncomeBonus(int32_t incomeLevel) {
        return static_cast<int64_t>(std::max(incomeLevel - 1, 0)) * static_cast<int64_t>(UpgradedIncomeAmountConstant);
    }
};

}  // namespace Game::Scripts
