/*
 * Runs start-up and the repeating cycle of levels. OnAwake sets up the stats, shows the loading
 * panel and waits for the backend's gate; InitializeGame then raises Initialized and calls
 * LoadMiniGame, which swaps the level under the crossfade. OnGameEnded stores the result and calls
 * LoadMiniGame again, so a finished level leads to the next one. The start and end subscriptions
 * are one-shot and are made anew by every load.
 */
#include "game/loop/GameController.h"

#include "game/characters/BotBehaviour.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/data/PlayerData.h"
#include "game/loop/CrossfadeBehaviour.h"
#include "game/loop/GameContentTypes.h"
#include "game/loop/InGameController.h"
#include "game/trace/Trace.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/navigation/Nav.h"
#include "kit/runtime/DoAfterReady.h"
#include "kit/stats/PlayerStats.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/math/Saturating.h"

namespace Game::Scripts::Controllers {

using Behaviours::Transitions::CrossfadeBehaviour;
using Models::PlayerData;
using Plugins::KorStats::PlayerStats;
using ZephyrNavigation::Nav;

// A bot's position in the list is kept and a lost one stays as null, because the level pairs bot i
// with spawn point i.
std::vector<GameController::BotBehaviourType*> GameController::BotBehaviours() const {
    std::vector<BotBehaviourType*> out;
    out.reserve(_botBehaviours.size());
    for (auto& bot : _botBehaviours) out.push_back(bot.Get());
    return out;
}

void GameController::SetIsInitialized(bool value) {
    if (value == _isInitialized) return;
    _isInitialized = value;
    Initialized.Raise(value);
}

void GameController::DoAfterInitialized(std::function<void()> action) {
    platform::Ref<GameController> self = this;
    auto connection = ZephyrUtils::DoAfterReady<bool>([self] { return self && self->_isInitialized; }, Initialized,
                                                      std::move(action));
    if (connection.IsConnected()) _readyConnections.push_back(connection);
}

void GameController::OnAwake() {
    // Comes before the gate, because the level load behind it reads the player level.
    PlayerStats::Initialize(PlayerData::Stats());
    platform::Application::SetMultiTouchEnabled(false);
    if (auto* panels = Nav::Panel())
        panels->Open(GameContentTypes::LoadingPanel);
    else
        platform::Log::Error("GameController: the scene has no panel manager");
    platform::Ref<GameController> self = this;
    _gateConnection = ZephyrGM::ZepGmControllerBase::DoAfterInitialized([self] {
        if (GameController* controller = self.Get()) controller->InitializeGame();
    });
}

void GameController::InitializeGame() {
    // Raised before the load, so actions waiting in DoAfterInitialized run before the first level
    // exists.
    SetIsInitialized(true);
    LoadMiniGame();
}

void GameController::LoadMiniGame() {
    // The old level goes first, then the new one is built; the fade is lifted from Initialize's
    // callback, when the game has started.
    auto swapLevel = [] {
        InGameController* inGame = InGameController::Instance();
        if (!inGame) return;
        inGame->Dispose();
        inGame->Initialize([] {
            if (CrossfadeBehaviour* fade = CrossfadeBehaviour::Instance()) fade->EndTransition();
        });
    };
    if (CrossfadeBehaviour* fade = CrossfadeBehaviour::Instance()) {
        fade->BeginTransition(swapLevel);
    } else {
        platform::Log::Error("GameController: the scene has no crossfade overlay; loading without a fade");
        swapLevel();
    }
    _startedConnection = InGameController::GameStarted.Subscribe([this] { OnGameStarted(); });
    _endedConnection = InGameController::GameEnded.Subscribe([this](bool success) { OnGameEnded(success); });
}

void GameController::OnGameStarted() {
    _startedConnection.Disconnect();
    LevelAttemptStarted.Raise();
}

void GameController::OnGameEnded(bool success) {
    // Has to precede LoadMiniGame below: the next subscription is kept in the same member, and a
    // later disconnect would cut that one.
    _endedConnection.Disconnect();
    PlayerData& player = PlayerData::Instance();
    // The level's end lands in one transaction with every dirty stat (the reward just paid), so a
    // kill never takes the player back past a finished level and the progress tracker's level
    // counter never runs ahead of the stored level. A failed save keeps the stats dirty for the
    // store's retries.
    const bool saved = PlayerStats::SaveDirtyStats([&] {
        if (!player.FirstLevelCompleted()) {
            FirstLevelFinished.Raise();
            player.SetFirstLevelCompleted(true);
        }
        LevelAttemptEnded.Raise(success);
        // A win at level 4 stores 5; a loss leaves 4, so the same level is loaded again. At the
        // integer maximum the sum stays there instead of overflowing.
        if (success) player.SetPlayerLevel(platform::SaturatingAdd(player.PlayerLevel(), 1));
    });
    game::Trace::Write("GameEnded", {{"success", success},
                                     {"playerLevel", player.PlayerLevel()},
                                     {"coins", player.CurrencyAmount()},
                                     {"saved", saved}});
    if (auto* panels = Nav::Panel()) panels->Close();
    LoadMiniGame();
}

void GameController::OnAppPause(bool paused) {
    // A mobile system may end a paused app without a quit call, so pausing has to save.
    if (paused) PlayerStats::SaveDirtyStats();
}

void GameController::OnAppQuit() { PlayerStats::SaveDirtyStats(); }

}  // namespace Game::Scripts::Controllers
