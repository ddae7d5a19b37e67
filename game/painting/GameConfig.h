#pragma once

namespace Game::Scripts {

// Economy constants of the painting screen.
struct GameConfig {
    // Price of an upgrade = current upgrade level x this many coins.
    static constexpr int RequiredCoinMultiplier = 125;
    // Ink capacity one ink upgrade adds.
    static constexpr float UpgradedInkAmountConstant = 100.0f;
    // Income step per income level; nothing pays it out yet.
    static constexpr float UpgradedIncomeAmountConstant = 100.0f;
};

}  // namespace Game::Scripts
