#include "app/inkstride/PlayReport.h"

#include <unistd.h>

#include <cstdio>

#include "game/data/PlayerData.h"
#include "game/loop/CrossfadeBehaviour.h"
#include "game/loop/InGameController.h"
#include "game/loop/LevelBehaviour.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "kit/navigation/Nav.h"
#include "game/screens/GameOverPanel.h"
#include "kit/navigation/PanelManager.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/Screenshots.h"
#include "platform/scene/Engine.h"
#include "platform/time/Time.h"

namespace app {

namespace {
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;
using Game::Scripts::Controllers::InGameController;
using Game::Scripts::Models::PlayerData;

// Resident set size of this process.
double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Frames to wait after a change before the shot, so pop-ins have settled; and the most to wait
// beyond that for the screen to be ready.
constexpr int kSettleFrames = 45;
constexpr int kMostExtraFrames = 600;

// No fade over the screen and the camera at rest: the scene is shown as it is meant to be seen.
bool SceneSettled() {
    using Game::Scripts::Behaviours::Transitions::CrossfadeBehaviour;
    CrossfadeBehaviour* fade = CrossfadeBehaviour::Instance();
    if (fade && fade->gameObject().ActiveInHierarchy()) return false;
    platform::CameraBrain* brain = platform::CameraBrain::Main();
    return !brain || !brain->IsBlending();
}

// The game-over screen has popped open and takes the claim: what the player sees before claiming.
bool GameOverReady() {
    platform::Engine* engine = platform::Engine::Current();
    auto* panel = engine ? engine->scene().FindFirst<Game::ZephyrTemplates::UI::GameOverPanel>() : nullptr;
    platform::Button* claim = panel ? panel->ClaimButton() : nullptr;
    return claim && claim->IsInteractable() && claim->gameObject().ActiveInHierarchy();
}
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

double MillisecondsSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_processStart).count();
}
}  // namespace

std::chrono::steady_clock::time_point PlayReport::ProcessStart() { return g_processStart; }

PlayReport::PlayReport() {
    _firstFrameHook = platform::Engine::Get().AddHook(platform::FrameStage::Render, [this] {
        // Added after the renderer's hook: the frame (the loading panel) has been drawn. Once
        // measured the hook has nothing left to do.
        _firstFrameMs = MillisecondsSinceStart();
        platform::Engine::Get().RemoveHook(_firstFrameHook);
        _firstFrameHook = 0;
    });
    _phase = VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([this](GamePhaseType phase) {
        if (phase == GamePhaseType::Painting && !_startupReported) ReportStartup();
        // Every attempt at a level starts with its painting phase.
        if (phase == GamePhaseType::Painting) _attempt = ++_attempts[PlayerData::Instance().PlayerLevel()];
        if (phase == GamePhaseType::Running) _raceStart = platform::Time::time();
        if (phase == GamePhaseType::Finished) _raceTime = platform::Time::time() - _raceStart;
        // The board is shot as soon as it is fully shown: the built-in player picks a canvas soon after.
        ShootWhen(std::string(CpiTemplate::Game::Scripts::Behaviours::GamePhaseName(phase)),
                  phase == GamePhaseType::Painting ? 1 : kSettleFrames, SceneSettled);
    });
    _started = InGameController::GameStarted.Subscribe([this] { OnLevelStarted(); });
    _ended = InGameController::GameEnded.Subscribe([this](bool success) { OnGameEnded(success); });
    if (auto* panels = ZephyrNavigation::Nav::Panel())
        _panels = panels->Opening.Subscribe([this](const std::string& type) {
            if (type == "GameOverPanel") ShootWhen("GameOver", 1, GameOverReady);
        });
    if (platform::Screenshots::Enabled()) {
        // The render hook of the renderer ran before this one was added, so this frame is drawn.
        _renderHook = platform::Engine::Get().AddHook(platform::FrameStage::Render, [this] { OnFrameDrawn(); });
    }
}

PlayReport::~PlayReport() {
    if (auto* engine = platform::Engine::Current()) {
        if (_renderHook) engine->RemoveHook(_renderHook);
        if (_firstFrameHook) engine->RemoveHook(_firstFrameHook);
    }
}

void PlayReport::ReportStartup() {
    _startupReported = true;
    std::printf("Start-up: first frame %.0f ms, first painting phase %.0f ms after process start\n", _firstFrameMs,
                MillisecondsSinceStart());
    std::fflush(stdout);
}

void PlayReport::ShootWhen(std::string name, int frames, std::function<bool()> ready) {
    if (!platform::Screenshots::Enabled()) return;
    // A shot still waiting is taken now rather than lost.
    if (!_pendingShot.empty()) platform::Screenshots::Take(_pendingShot);
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "L%03d-%d-", PlayerData::Instance().PlayerLevel(), _attempt);
    _pendingShot = prefix + name;
    _framesToShot = frames;
    _shotReady = std::move(ready);
}

void PlayReport::OnFrameDrawn() {
    if (_pendingShot.empty() || --_framesToShot > 0) return;
    if (_shotReady && !_shotReady() && _framesToShot > -kMostExtraFrames) return;
    platform::Screenshots::Take(_pendingShot);
    _pendingShot.clear();
    _shotReady = nullptr;
}

void PlayReport::OnLevelStarted() {
    _playerLevel = PlayerData::Instance().PlayerLevel();
    _coinsAtStart = PlayerData::Instance().CurrencyAmount();
    auto* controller = InGameController::Instance();
    VyxLevelBehaviour* level = controller ? controller->CurrentLevel() : nullptr;
    _levelName = level ? level->gameObject().Name() : "?";
    if (_levelName.rfind("Level_", 0) == 0) _levelName = _levelName.substr(6);
}

void PlayReport::OnGameEnded(bool success) {
    ++_levelsFinished;
    int coins = PlayerData::Instance().CurrencyAmount();
    std::printf("Level %d (%s): %s, coins +%d (balance %d), race %.1f s, memory %.1f MB\n", _playerLevel,
                _levelName.c_str(), success ? "won" : "lost", coins - _coinsAtStart, coins, _raceTime, ResidentMegabytes());
    std::fflush(stdout);
    LevelFinished.Raise();
}

}  // namespace app
