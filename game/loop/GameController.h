#pragma once

#include <functional>
#include <vector>

#include "kit/runtime/SingletonBehaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"

namespace CpiTemplate::Game::Scripts::Behaviours {
class PlayerBehaviour;
class BotBehaviour;
}  // namespace CpiTemplate::Game::Scripts::Behaviours

namespace Game::Scripts::Controllers {

// Start-up, the game-ready gate and the load / next-level cycle.
class GameController : public ZephyrUtils::SingletonBehaviour<GameController> {
public:
    using PlayerBehaviourType = CpiTemplate::Game::Scripts::Behaviours::PlayerBehaviour;
    using BotBehaviourType = CpiTemplate::Game::Scripts::Behaviours::BotBehaviour;

    static inline platform::StaticEvent<bool> Initialized;
    static inline platform::StaticEvent<> InsufficientFundOccured;

    PlayerBehaviourType* PlayerBehaviour() const { return _playerBehaviour.Get(); }
    std::vector<BotBehaviourType*> BotBehaviours() const;

    bool IsInitialized() const { return _isInitialized; }
    // A new value is stored and raises Initialized; the current value does nothing.
    void SetIsInitialized(bool value);
    // Runs action now when the game is ready, else once when it becomes ready.
    void DoAfterInitialized(std::function<void()> action);
    void InsufficientFunds() { InsufficientFundOccured.Raise(); }

    // On GameStarted: a level attempt begins (the backend's progress tracker times it).
    platform::Event<> LevelAttemptStarted;
    // On GameEnded, before the level-up: the attempt ends with this outcome.
    platform::Event<bool> LevelAttemptEnded;
    // On GameEnded while the player's first-level flag is still false, before it is set.
    platform::Event<> FirstLevelFinished;

    // Scene data.
    platform::Ref<PlayerBehaviourType> _playerBehaviour;
    std::vector<platform::Ref<BotBehaviourType>> _botBehaviours;

    void OnAppPause(bool paused) override;
    void OnAppQuit() override;
    std::string TypeName() const override { return "GameController"; }

protected:
    void OnAwake() override;

private:
    void InitializeGame();
    void LoadMiniGame();
    void OnGameStarted();
    void OnGameEnded(bool success);

    bool _isInitialized = false;
    platform::ScopedConnection _gateConnection;
    platform::ScopedConnection _startedConnection;
    platform::ScopedConnection _endedConnection;
    std::vector<platform::ScopedConnection> _readyConnections;
};

}  // namespace Game::Scripts::Controllers
