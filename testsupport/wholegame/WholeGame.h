#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/config/Tuning.h"
#include "game/core/GamePhaseType.h"
#include "game/scene/MainScene.h"
#include "platform/core/Event.h"
#include "testsupport/tempdir/TempDir.h"

namespace platform {
class Engine;
}
namespace CpiTemplate::Game::Scripts::Behaviours {
class VyxLevelBehaviour;
}

namespace testsupport {

class WholeGame;

// The delta of the next frame, chosen before it runs.
using FramePlan = std::function<float(const WholeGame&)>;

struct WholeGameOptions {
    uint32_t seed = 2;
    // The global time scale from the start; each level keeps it as its initial scale.
    float timeScale = 1.0f;
    float frameSeconds = 1.0f / 60;
    // Empty: every frame lasts frameSeconds.
    FramePlan plan;
    // Empty: a fresh folder under the temp dir, removed with the game. A given folder is kept, so
    // its preferences store ("prefs.sqlite3") can be seeded before Start.
    std::string dataDir;
    // Empty: "trace.jsonl" in the data dir.
    std::string tracePath;
};

// A moment of the level cycle as it happened, for frame plans and checks.
struct GameMoment {
    std::string name;  // a phase name, "LevelCompleted", "GameOverShown" or "GameEnded"
    int occurrence;    // how many moments of that name came before it in this run
    double realTime;
};

struct FrameRecord {
    double realTime;  // at the end of the frame
    float delta;      // unscaled, after the engine's clamp
};

// The whole game on the manual clock, headless and offline, as `inkstride --autoplay` builds it:
// the real main scene with its screens, painting and runners, and the built-in player driving it
// through the pointer path. Seeded, so the same options give the same trace. Process-wide state
// the game touches is reset at Start and at destruction.
class WholeGame {
public:
    explicit WholeGame(WholeGameOptions options = {});
    ~WholeGame();
    WholeGame(const WholeGame&) = delete;
    WholeGame& operator=(const WholeGame&) = delete;

    const std::string& DataDir() const { return _dataDir; }
    const std::string& TracePath() const { return _tracePath; }

    // Opens the preferences store and the trace, builds the game and lets it load the first level;
    // fails when the trace cannot be written or the content does not load.
    platform::Result<void> Start();
    // One frame, of the plan's delta.
    void Frame();
    // Frames until `done` holds; false when `maxRealSeconds` of real time passed first.
    bool RunUntil(const std::function<bool()>& done, double maxRealSeconds);
    // Frames until `count` more levels have ended (GameEnded) and the next one is loaded.
    bool PlayLevels(int count, double maxRealSeconds = 900);
    // Frames until the next moment named `name` (for example "GameOverShown") has happened.
    bool PlayUntil(std::string_view name, double maxRealSeconds = 300);

    int LevelsEnded() const { return static_cast<int>(_outcomes.size()); }
    // Each ended level's outcome (true: won), in order.
    const std::vector<bool>& Outcomes() const { return _outcomes; }
    int LevelsLoaded() const { return _levelsLoaded; }
    CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour* Level() const;
    // The current level's phase and the real time it began; none before the first level.
    std::optional<CpiTemplate::Game::Scripts::Behaviours::GamePhaseType> Phase() const;
    double PhaseBegan() const { return _phaseBegan; }
    double RealTime() const;
    const std::vector<GameMoment>& Moments() const { return _moments; }
    const std::vector<FrameRecord>& Frames() const { return _frames; }
    // The unscaled delta of the frame that ended at `realTime` (the frame a trace line was
    // written in); the normal frame length when there is none.
    float FrameDeltaAt(double realTime) const;

    // The trace so far; `event` filters by name.
    std::vector<nlohmann::json> Events(std::string_view event = {}) const;

    platform::Engine& engine() { return *_engine; }
    game::MainScene& scene() { return _scene; }
    const game::Tuning& tuning() const { return _tuning; }
    const WholeGameOptions& options() const { return _options; }

private:
    void Moment(std::string name);
    static void ResetProcessState();

    WholeGameOptions _options;
    std::optional<testsupport::TempDir> _ownDataDir;  // when no data directory was given
    std::string _dataDir;
    std::string _tracePath;
    std::unique_ptr<platform::Engine> _engine;
    game::Tuning _tuning;
    game::MainScene _scene;
    std::vector<GameMoment> _moments;
    std::vector<FrameRecord> _frames;
    std::optional<CpiTemplate::Game::Scripts::Behaviours::GamePhaseType> _phase;
    double _phaseBegan = 0;
    std::vector<bool> _outcomes;
    int _levelsLoaded = 0;
    std::vector<platform::ScopedConnection> _connections;
};

}  // namespace testsupport
