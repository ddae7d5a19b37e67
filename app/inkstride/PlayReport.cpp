#include "app/inkstride/PlayReport.h"

#include <cstdio>

#include "game/data/PlayerData.h"
#include "game/loop/InGameController.h"
#include "game/loop/LevelBehaviour.h"
#include "game/loop/VyxLevelBehaviour.h"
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

// Frames to wait after a change before the shot, so blends and pop-ins have settled.
constexpr int kSettleFrames = 45;
}  // namespace

PlayReport::PlayReport() {
    _phase = VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([this](GamePhaseType phase) {
        if (phase == GamePhaseType::Running) _raceStart = platform::Time::time();
        if (phase == GamePhaseType::Finished) _raceTime = platform::Time::time() - _raceStart;
        ShootAfter(std::string(CpiTemplate::Game::Scripts::Behaviours::GamePhaseName(phase)), kSettleFrames);
    });
    _started = InGameController::GameStarted.Subscribe([this] { OnLevelStarted(); });
    _ended = InGameController::GameEnded.Subscribe([this](bool success) { OnGameEnded(success); });
    if (auto* panels = ZephyrNavigation::Nav::Panel())
        _panels = panels->Opening.Subscribe([this](const std::string& type) {
            if (type == "GameOverPanel") ShootAfter("GameOver", 150);
        });
    if (platform::Screenshots::Enabled()) {
        _renderHook = platform::Engine::Get().AddHook(platform::FrameStage::Render, [this] {
            // The render hook of the renderer ran before this one was added, so this frame is drawn.
            if (_pendingShot.empty() || --_framesToShot > 0) return;
            platform::Screenshots::Take(_pendingShot);
            _pendingShot.clear();
        });
    }
}

PlayReport::~PlayReport() {
    if (_renderHook && platform::Engine::Current()) platform::Engine::Current()->RemoveHook(_renderHook);
}

void PlayReport::ShootAfter(std::string name, int frames) {
    if (!platform::Screenshots::Enabled()) return;
    // A shot still waiting is taken now rather than lost.
    if (!_pendingShot.empty()) platform::Screenshots::Take(_pendingShot);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "L%03d-", PlayerData::Instance().PlayerLevel());
    _pendingShot = prefix + name;
    _framesToShot = frames;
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
    std::printf("Level %d (%s): %s, coins +%d (balance %d), race %.1f s\n", _playerLevel, _levelName.c_str(),
                success ? "won" : "lost", coins - _coinsAtStart, coins, _raceTime);
    std::fflush(stdout);
    LevelFinished.Raise();
}

}  // namespace app
