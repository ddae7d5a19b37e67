/*
 * Takes one level from the stored player level to its reward. Initialize loads and instantiates
 * the prefab, publishes it as the race level and starts it; the level's callback opens the in-game
 * panel and raises GameStarted. LevelBehaviour::Completed then leads through EndGame to the
 * delayed game-over panel, whose completion raises GameEnded. Dispose removes the level and has to
 * run before the next Initialize.
 */
#include "game/loop/InGameController.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/loop/GameContentTypes.h"
#include "game/loop/GameOverPanelParams.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/trace/Trace.h"
#include "kit/navigation/Nav.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Prefab.h"

namespace Game::Scripts::Controllers {

using Behaviours::LevelBehaviour;
using CpiTemplate::Game::Scripts::Behaviours::RaceLevel;
using Models::PlayerData;
using ZephyrNavigation::Nav;

int InGameController::LevelIndexFor(int playerLevel, int levelCount) {
    if (levelCount <= 0) return -1;
    // In 64 bits and floored, so no stored level (0, negative, the integer minimum) can pick an
    // entry outside the list.
    const int64_t index = (static_cast<int64_t>(playerLevel) - 1) % levelCount;
    // With 3 levels, player level 4 gives 3 % 3 = 0. Level 0 gives -1, as the remainder keeps the
    // dividend's sign, and adding 3 makes it 2.
    return static_cast<int>(index < 0 ? index + levelCount : index);
}

int InGameController::EarnedCoinFor(int baseReward, int32_t incomeLevel) {
    int64_t total = baseReward + GameConfig::IncomeBonus(incomeLevel);
    return static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max()));
}

void InGameController::Initialize(std::function<void()> callback) {
    int playerLevel = PlayerData::Instance().PlayerLevel();
    int index = LevelIndexFor(playerLevel, static_cast<int>(_levelList.size()));
    if (index < 0) {
        platform::Log::Error("InGameController: the level list is empty");
        return;
    }
    const std::string& name = _levelList[static_cast<size_t>(index)];
    auto prefab = platform::Resources::Load("Levels/Level_" + name);
    if (!prefab) {
        platform::Log::Error("InGameController: no level asset at Levels/Level_" + name);
        return;
    }
    platform::GameObject* instantiated = nullptr;
    try {
        instantiated = &prefab->Instantiate();
    } catch (const platform::PrefabError& e) {
        // Levels are checked before the game starts; a file changed since then stops the game.
        platform::Log::Error(e.what());
        if (platform::Engine* engine = platform::Engine::Current()) engine->RequestQuit(1);
        return;
    }
    platform::GameObject& root = *instantiated;
    Level* level = root.GetComponent<Level>();
    if (!level) {
        platform::Log::Error("InGameController: Levels/Level_" + name + " has no VyxLevelBehaviour");
        // Not recorded as the current level yet, so Dispose would not find this object later.
        platform::GameObject::DestroyImmediate(&root);
        return;
    }
    // Before level->Initialize, which may start the race and then needs the tutorials handed over
    // here.
    SetCurrentLevel(level);
    game::Trace::Write("LevelLoaded", {{"playerLevel", playerLevel}, {"index", index}, {"name", name}});
    platform::Ref<InGameController> self = this;
    level->Initialize([self, callback = std::move(callback)] {
        if (auto* panels = Nav::Panel()) panels->ChangePanel(GameContentTypes::InGamePanel);
        if (InGameController* controller = self.Get()) controller->StartGame();
        if (callback) callback();
    });
}

void InGameController::SetCurrentLevel(Level* level) {
    _currentLevel = level;
    if (level) level->_tutorials = _tutorials;
    RaceLevel::Publish(level);
}

void InGameController::Dispose() {
    Level* level = _currentLevel.Get();
    if (!level) return;
    level->Dispose();
    // Gone at once: the next level is instantiated in the same covered moment.
    platform::GameObject::DestroyImmediate(&level->gameObject());
    _currentLevel.Reset();
    RaceLevel::Clear();
}

void InGameController::OnDestroyed() {
    // A controller without a level leaves the race level alone, as another one may have published
    // it.
    if (_currentLevel.Get()) RaceLevel::Clear();
}

void InGameController::StartGame() {
    _completedConnection.Disconnect();
    // Subscribed before GameStarted is raised, so an outcome reported by one of its listeners is
    // still heard.
    _completedConnection = LevelBehaviour::Completed.Subscribe([this](bool isSuccess) { OnLevelCompleted(isSuccess); });
    GameStarted.Raise();
}

void InGameController::OnLevelCompleted(bool isSuccess) {
    EndGame(isSuccess);
    _tutorials.StopActive();
}

void InGameController::EndGame(bool success) {
    // One outcome per started game: a second Completed would otherwise start a second end
    // sequence.
    _completedConnection.Disconnect();
    StartRoutine(EndSequence(success));
}

platform::Routine InGameController::EndSequence(bool success) {
    // Adds to the 1 second the race passes to Complete: at normal speed the panel appears about 2
    // seconds after the finish.
    co_yield platform::WaitSeconds{1.0f};
    platform::Log::Info("GameoverPanel");
    int earnedCoin = EarnedCoinFor(platform::Random::Range(100, 200), PlayerData::Instance().IncomeUpgradeLevel());
    game::Trace::Write("GameOverShown", {{"isSuccess", success}, {"earnedCoin", earnedCoin}});
    // Raised by the panel once it has paid, so the reward is among the dirty stats GameController
    // saves. The lambda holds only the outcome and does not need this controller.
    auto params = std::make_shared<GameOverPanelParams>(success, earnedCoin, [success] { GameEnded.Raise(success); });
    if (auto* panels = Nav::Panel()) panels->ChangePanel(params);
}

}  // namespace Game::Scripts::Controllers
