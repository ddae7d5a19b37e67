#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"
#include "platform/math/Color.h"

namespace Game::Scripts::UI {

// The screens' colours: one palette for every panel.
struct ScreensPalette {
    platform::Color primary{0.16f, 0.55f, 0.98f, 1};    // main buttons, bars
    platform::Color go{0.2f, 0.78f, 0.35f, 1};          // run and claim
    platform::Color accent{1.0f, 0.76f, 0.15f, 1};      // coins, prices, highlights
    platform::Color danger{0.94f, 0.33f, 0.31f, 1};     // defeat, reject
    platform::Color panel{0.13f, 0.16f, 0.27f, 0.92f};  // cards and bars' tracks
    platform::Color text{1, 1, 1, 1};
    platform::Color textDark{0.13f, 0.15f, 0.22f, 1};
    platform::Color dim{0.04f, 0.05f, 0.1f, 0.6f};  // the game-over backdrop
};

// Authored values of the screens ("screens" in the tuning file, or a file of its own).
struct ScreensTuning {
    // No advert service exists: off, so the claim button pays.
    bool adsAvailable = false;
    bool leaderboardActive = true;
    int countdownStart = 3;
    // The gauge's fields, left to right.
    std::vector<int> multipliers{2, 3, 5, 3, 2};
    // Coins that fly to the counter.
    int coinCount = 10;
    ScreensPalette palette;
};

// Reads the screens object; every field is optional, a mistyped or out-of-range one fails,
// naming `file` and the field.
platform::Result<ScreensTuning> ParseScreensTuning(const nlohmann::json& screens, const std::string& file);
// Reads a file: its "screens" object when it has one, else the whole file.
platform::Result<ScreensTuning> LoadScreensTuning(const std::string& path);
// "<assets>/config/screens.json".
std::string DefaultScreensTuningPath();

}  // namespace Game::Scripts::UI
