#include "app/inkstride/PlayReport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "game/characters/PlayerBehaviour.h"
#include "game/data/PlayerData.h"
#include "game/loop/InGameController.h"
#include "game/loop/LevelBehaviour.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintableTriggerBehaviour.h"
#include "game/painting/PaintedTextureBehaviour.h"
#include "game/screens/GameOverPanel.h"
#include "kit/navigation/Nav.h"
#include "kit/navigation/PanelManager.h"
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

// Frames to wait after a change before the shot, so blends and pop-ins have settled.
constexpr int kSettleFrames = 45;
constexpr int kRaceShotFrames = 140;
constexpr int kBoardSettleFrames = 120;
constexpr int kBricksShotFrames = 20;
// The most to wait beyond the frames for a shot's moment.
constexpr int kMostExtraFrames = 600;
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

// The game-over screen has popped open and takes the claim: what the player sees before claiming.
bool GameOverReady() {
    platform::Engine* engine = platform::Engine::Current();
    auto* panel = engine ? engine->scene().FindFirst<Game::ZephyrTemplates::UI::GameOverPanel>() : nullptr;
    platform::Button* claim = panel ? panel->ClaimButton() : nullptr;
    return claim && claim->IsInteractable() && claim->gameObject().ActiveInHierarchy();
}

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
        // The board fades in and its hint pops up a second in.
        ShootAfter(std::string(CpiTemplate::Game::Scripts::Behaviours::GamePhaseName(phase)),
                   phase == GamePhaseType::Painting ? kBoardSettleFrames : kSettleFrames);
        // The race under way, past the countdown's "GO!".
        if (phase == GamePhaseType::Running) ShootAfter("Race", kRaceShotFrames);
    });
    // The zoomed canvas mid-painting, and the reveal once its label has popped in.
    _selected = CpiTemplate::Game::Scripts::Behaviours::PaintableTriggerBehaviour::OnPaintableSelected.Subscribe(
        [this](CpiTemplate::Game::Scripts::Behaviours::PaintableElement*) {
            // The board as it was up to this touch, if its own shot is still waiting.
            TakeWaiting("Painting");
            ShootAfter("CloseUp", 80);
        });
    _started = InGameController::GameStarted.Subscribe([this] { OnLevelStarted(); });
    _ended = InGameController::GameEnded.Subscribe([this](bool success) { OnGameEnded(success); });
    if (auto* panels = ZephyrNavigation::Nav::Panel())
        _panels = panels->Opening.Subscribe([this](const std::string& type) {
            if (type != "GameOverPanel") return;
            // The screen as the player meets it, before the claim; then the reward paid in.
            ShootAfter("GameOver", 1, GameOverReady);
            ShootAfter("Payout", 200);
        });
    if (platform::Screenshots::Enabled()) {
        _renderHook = platform::Engine::Get().AddHook(platform::FrameStage::Render, [this] {
            // The render hook of the renderer ran before this one was added, so this frame is drawn.
            for (auto it = _pendingShots.begin(); it != _pendingShots.end();) {
                const bool due = --it->frames <= 0 && (!it->ready || it->ready() || it->frames <= -kMostExtraFrames);
                if (!due) {
                    ++it;
                    continue;
                }
                platform::Screenshots::Take(it->file);
                it = _pendingShots.erase(it);
            }
        });
    }
}

PlayReport::~PlayReport() {
    // A quit can come before the last shots' frames have passed (a slow machine draws fewer frames
    // in the game's time): they are taken from the last drawn frame rather than lost.
    for (const PendingShot& shot : _pendingShots) platform::Screenshots::Take(shot.file);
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

std::string PlayReport::ShotFile(const std::string& name) const {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "L%03d-%d-", PlayerData::Instance().PlayerLevel(), _attempt);
    return prefix + name;
}

void PlayReport::ShootAfter(const std::string& name, int frames, std::function<bool()> ready) {
    if (!platform::Screenshots::Enabled()) return;
    // A later request for the same shot replaces the waiting one.
    const std::string file = ShotFile(name);
    std::erase_if(_pendingShots, [&](const PendingShot& shot) { return shot.file == file; });
    _pendingShots.push_back({file, frames, std::move(ready)});
}

void PlayReport::TakeWaiting(const std::string& name) {
    const std::string file = ShotFile(name);
    auto it = std::find_if(_pendingShots.begin(), _pendingShots.end(),
                           [&](const PendingShot& shot) { return shot.file == file; });
    if (it == _pendingShots.end()) return;
    platform::Screenshots::Take(it->file);
    _pendingShots.erase(it);
}

void PlayReport::OnLevelStarted() {
    // The player's runner exists by the first level: watch its reveals once.
    using CpiTemplate::Game::Scripts::Behaviours::PaintedTextureBehaviour;
    if (!_revealWatched.Get())
        if (auto* reveal = platform::Engine::Get().scene().FindFirst<PaintedTextureBehaviour>()) {
            _revealWatched = reveal;
            _revealed = reveal->Revealed.Subscribe([this](auto, const auto&, auto) { ShootAfter("Reveal", 40); });
        }
    // The player's wall bursting, its bricks in the air.
    using CpiTemplate::Game::Scripts::Behaviours::PlayerBehaviour;
    if (!_wallsWatched.Get())
        if (auto* player = platform::Engine::Get().scene().FindFirst<PlayerBehaviour>()) {
            _wallsWatched = player;
            _wallBroken = player->WallBroken.Subscribe([this] { ShootAfter("Bricks", kBricksShotFrames); });
        }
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
                _levelName.c_str(), success ? "won" : "lost", coins - _coinsAtStart, coins, _raceTime,
                ResidentMegabytes());
    std::fflush(stdout);
    LevelFinished.Raise();
}

}  // namespace app
