#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/core/ITutorialPlayer.h"
#include "kit/runtime/SingletonBehaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/routines/Routine.h"

namespace CpiTemplate::Game::Scripts::Behaviours {
class VyxLevelBehaviour;
}

namespace Game::Scripts::Controllers {

// Picks and instantiates the level, switches to the in-game panel, starts the game and runs the
// end-of-level sequence up to the game-over panel.
class InGameController : public ZephyrUtils::SingletonBehaviour<InGameController> {
public:
    using Level = CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;

    static inline platform::StaticEvent<> GameStarted;
    static inline platform::StaticEvent<bool> GameEnded;

    const std::vector<std::string>& Levels() const { return _levelList; }
    Level* CurrentLevel() const { return _currentLevel.Get(); }
    // Plays on `level` without loading it: scenes that build a level of their own (tests, tools,
    // benchmarks). The level gets this controller's tutorials; the level played, loaded or given,
    // is what RaceLevel::Current() reads.
    void SetCurrentLevel(Level* level);

    // The entry of the level list played at this player level: (level - 1) modulo the count,
    // never negative; -1 for an empty list.
    static int LevelIndexFor(int playerLevel, int levelCount);
    // A level's reward: the drawn base reward plus what the income level adds.
    static int EarnedCoinFor(int baseReward, int32_t incomeLevel);

    // Instantiates the level for the stored player level; the callback runs once the level has
    // switched to the in-game panel and started the game.
    void Initialize(std::function<void()> callback);
    // Destroys the current level, if any.
    void Dispose();

    // Scene data.
    std::vector<std::string> _levelList;
    // The hints; every level this controller plays gets them too.
    ::Game::Scripts::TutorialPlayerRef _tutorials;

    void OnDestroyed() override;
    std::string TypeName() const override { return "InGameController"; }

protected:
    void OnAwake() override {}

private:
    void StartGame();
    void OnLevelCompleted(bool isSuccess);
    void EndGame(bool success);
    platform::Routine EndSequence(bool success);

    platform::Ref<Level> _currentLevel;
    platform::ScopedConnection _completedConnection;
};

}  // namespace Game::Scripts::Controllers
