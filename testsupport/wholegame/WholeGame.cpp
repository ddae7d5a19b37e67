/*
 * Runs the game frame by frame in this process and records what happens in it. Start builds the
 * engine and the scene and subscribes handlers that append to the lists of moments and outcomes;
 * the play calls then repeat Frame until those lists show what they wait for. Start has to succeed
 * first, because Frame uses the engine without a check. Afterwards a caller reads the lists, or
 * has the trace file parsed back.
 */
#include "testsupport/wholegame/WholeGame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "game/characters/BotBehaviour.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/data/PlayerData.h"
#include "game/loop/GameController.h"
#include "game/loop/InGameController.h"
#include "game/loop/LevelBehaviour.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/scene/GameComponents.h"
#include "game/trace/Trace.h"
#include "kit/backend/BackendStartup.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/navigation/CommonUiController.h"
#include "kit/navigation/PanelManager.h"
#include "kit/stats/PlayerStats.h"
#include "platform/app/Application.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Engine.h"
#include "platform/time/Time.h"

namespace testsupport {

namespace fs = std::filesystem;
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseName;
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;
using Game::Scripts::Controllers::InGameController;

WholeGame::WholeGame(WholeGameOptions options) : _options(std::move(options)) {
    if (_options.dataDir.empty()) _ownDataDir.emplace("wholegame");
    _dataDir = _ownDataDir ? _ownDataDir->String() : _options.dataDir;
    fs::create_directories(_dataDir);
    _tracePath = _options.tracePath.empty() ? (fs::path(_dataDir) / "trace.jsonl").string() : _options.tracePath;
}

WholeGame::~WholeGame() {
    // The handlers capture this object, so they are dropped before anything they could record into
    // goes away. The engine is destroyed while the preferences store is still open, and the
    // process-wide reset comes last.
    _connections.clear();
    game::Trace::Close();
    _engine.reset();
    platform::Prefs::Close();
    ResetProcessState();
}

// A new run starts from a fresh process: a fresh install's stats, no handlers, hooks or gates
// left from the run before.
void WholeGame::ResetProcessState() { platform::ProcessState::ResetAll(); }

platform::Result<void> WholeGame::Start() {
    // A Start that failed after creating the engine counts as well, so another try needs a new
    // WholeGame.
    if (_engine) throw std::logic_error("WholeGame::Start called twice");
    ResetProcessState();
    platform::Random::Seed(_options.seed);
    platform::Prefs::Open(_dataDir);
    _engine = std::make_unique<platform::Engine>();
    platform::Time::SetTimeScale(_options.timeScale);
    if (!game::Trace::Open(_tracePath)) return platform::Failure{"cannot write the trace " + _tracePath};
    // Offline the start-up gate opens from the stored settings, as `inkstride --offline` does.
    ZephyrGM::SetOffline(true);
    auto tuning = game::LoadGameContent(game::DefaultTuningPath());
    if (!tuning.Ok()) return platform::FailureOf(tuning);
    _tuning = std::move(tuning).Value();

    // Subscribed before BuildGame, so that events raised while the first level is built and loaded
    // are recorded too.
    _connections.emplace_back(VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([this](GamePhaseType phase) {
        _phase = phase;
        _phaseBegan = RealTime();
        Moment(std::string(GamePhaseName(phase)));
    }));
    _connections.emplace_back(
        ::Game::Scripts::Behaviours::LevelBehaviour::Started.Subscribe([this] { ++_levelsLoaded; }));
    _connections.emplace_back(
        ::Game::Scripts::Behaviours::LevelBehaviour::Completed.Subscribe([this](bool) { Moment("LevelCompleted"); }));
    _connections.emplace_back(InGameController::GameEnded.Subscribe([this](bool success) {
        _outcomes.push_back(success);
        Moment("GameEnded");
    }));

    auto scene = game::BuildGame(_tuning, true);
    if (!scene.Ok()) return platform::FailureOf(scene);
    _scene = std::move(scene).Value();
    if (auto* panels = _scene.panelManager.Get())
        // The game-over panel replaces the in-game one in the frame the end wait is over.
        _connections.emplace_back(panels->Closed.Subscribe([this](const std::string& contentType) {
            if (contentType == "InGamePanel") Moment("GameOverShown");
        }));
    return {};
}

void WholeGame::Moment(std::string name) {
    // Counted before the new moment is added, so the first of a name gets 0 and the third gets 2.
    const int occurrence = static_cast<int>(
        std::count_if(_moments.begin(), _moments.end(), [&](const GameMoment& m) { return m.name == name; }));
    _moments.push_back({std::move(name), occurrence, RealTime()});
}

void WholeGame::Frame() {
    const float dt = _options.plan ? _options.plan(*this) : _options.frameSeconds;
    _engine->RunFrame(dt);
    _frames.push_back({RealTime(), platform::Time::unscaledDeltaTime()});
}

bool WholeGame::RunUntil(const std::function<bool()>& done, double maxRealSeconds) {
    const double end = RealTime() + maxRealSeconds;
    while (!done()) {
        // The condition is tested before the limit, so a run that is done exactly at the limit
        // still succeeds. The last frame may carry the clock past the limit by up to its own
        // length.
        if (RealTime() >= end || _engine->QuitRequested()) return false;
        Frame();
    }
    return true;
}

bool WholeGame::PlayLevels(int count, double maxRealSeconds) {
    const int ended = LevelsEnded() + count;
    // A loaded level counts one ahead of an ended one. With 2 ended and 3 loaded, a count of 1
    // waits for 3 ended and 4 loaded.
    return RunUntil([this, ended] { return LevelsEnded() >= ended && _levelsLoaded > ended; }, maxRealSeconds);
}

bool WholeGame::PlayUntil(std::string_view name, double maxRealSeconds) {
    // Moments recorded before the call are skipped, so a name that has already occurred has to
    // occur again.
    const size_t from = _moments.size();
    return RunUntil(
        [this, from, name] {
            return std::any_of(_moments.begin() + static_cast<std::ptrdiff_t>(from), _moments.end(),
                               [name](const GameMoment& m) { return m.name == name; });
        },
        maxRealSeconds);
}

VyxLevelBehaviour* WholeGame::Level() const {
    auto* inGame = InGameController::Instance();
    return inGame ? inGame->CurrentLevel() : nullptr;
}

// The stored phase outlives its level, so it is reported only while there is a current one.
std::optional<GamePhaseType> WholeGame::Phase() const { return Level() ? _phase : std::nullopt; }

double WholeGame::RealTime() const { return platform::Time::unscaledTime(); }

float WholeGame::FrameDeltaAt(double realTime) const {
    // Frames are appended in time order, which the binary search needs. The search starts slightly
    // early because a time read back from the trace may differ in its last digits; the match must
    // then lie within a microsecond.
    auto it = std::lower_bound(_frames.begin(), _frames.end(), realTime - 1e-7,
                               [](const FrameRecord& f, double t) { return f.realTime < t; });
    if (it != _frames.end() && std::fabs(it->realTime - realTime) < 1e-6) return it->delta;
    return _options.frameSeconds;
}

std::vector<nlohmann::json> WholeGame::Events(std::string_view event) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(_tracePath);
    for (std::string line; std::getline(in, line);) {
        // The file is read anew on each call, and a line that is not valid JSON makes the parser
        // throw.
        auto j = nlohmann::json::parse(line);
        if (event.empty() || j["event"] == event) out.push_back(std::move(j));
    }
    return out;
}

}  // namespace testsupport
