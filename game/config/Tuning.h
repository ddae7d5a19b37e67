#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/core/MiniGameType.h"
#include "platform/core/Result.h"
#include "platform/math/Math.h"

namespace game {

// One runner's values.
struct RunnerTuning {
    std::string name;
    platform::Color bodyColor;
    // Base value per mini-game: forward speed (Run, Swim, Lift), climbing speed (Climb), damage per
    // blow (Hit); all five types present.
    CpiTemplate::Game::Scripts::Behaviours::MiniGameValueDictionary miniGameValues;
    CpiTemplate::Game::Scripts::Behaviours::MiniGameValueDictionary bonusValues;
    float rotationSpeed = 0;
};

struct ConfettiTuning {
    struct Batch {
        float delay = 0;
        int count = 0;  // particle systems in the batch
    };
    std::vector<Batch> batches;
    float delayAfterSequence = 0;
};

// assets/config/tuning.json: authored values the scene is built from.
struct Tuning {
    std::string file;
    // Level names in play order; each resolves to "Levels/Level_" + name.
    std::vector<std::string> levels;
    float crossfadeIn = 0;
    float crossfadeOut = 0;
    ConfettiTuning confetti;
    RunnerTuning player;
    std::vector<RunnerTuning> bots;
    // Player level from which each body part's canvas can be painted ("Head", "LeftHand", ...).
    std::map<std::string, int> canvasUnlockLevels;
    int countdownStart = 0;
    // The follow camera: offset from the player's runner, look-at height and field of view.
    platform::Vector3 cameraOffset;
    float cameraLookHeight = 0;
    float cameraFieldOfView = 0;
    float cameraBlendTime = 0;
    // The directional light.
    platform::Color lightColor;
    float lightIntensity = 0;
    platform::Vector3 lightEuler;
    platform::Color ambientLight;
};

// Reads and checks the file; a missing, mistyped, out-of-range or unknown field fails, naming the
// file, the field path ("runners.bots[1].miniGameValues.Swim") and the reason.
platform::Result<Tuning> LoadTuning(const std::string& path);
// The same check on text already read (`file` names it in errors).
platform::Result<Tuning> ParseTuning(const std::string& text, const std::string& file);

// The default location under the assets folder.
std::string DefaultTuningPath();

}  // namespace game
