#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/characters/RaceLevel.h"
#include "game/core/GamePhaseType.h"
#include "game/core/ITutorialPlayer.h"
#include "game/core/MiniGameType.h"
#include "game/loop/LevelBehaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

// Where a level's references point, as transform paths relative to the level root; resolved
// when the level is created.
struct LevelReferencePaths {
    std::string playerSpawnPoint;
    std::vector<std::string> botSpawnPoints;
    std::string startTransform;
    std::string finishTransform;
};

// A race level: places the runners, reads its mini-game sections and drives the phase clock
// Painting -> PreparingToRun -> CountDown -> Running -> Finished. Its static events
// OnGamePhaseChanged and SomeoneReachedFinish come with IRaceLevel.
class VyxLevelBehaviour : public ::Game::Scripts::Behaviours::LevelBehaviour, public IRaceLevel {
public:
    GamePhaseType GamePhase() const override { return _gamePhase; }
    platform::Transform* PlayerSpawnPoint() const;
    std::vector<platform::Transform*> BotSpawnPoints() const;
    platform::Transform* FinishTransform() const override;
    float LevelLength() const override { return _levelLength; }

    // Each mini-game once, in the order of its first section along the track.
    std::vector<MiniGameType> MiniGameTypes;

    void Initialize(std::function<void()> onInitialized) override;
    // Advances the phase by one step (Finished wraps to Painting), whatever the phase is.
    void CompleteCurrentGamePhase();
    // What each phase's owner calls: completes `phase` only while it is the current one, so a
    // late or repeated completion never ends the next phase. A refused call is logged once per
    // phase and level. Running is not completed here: it ends only when a runner reaches the
    // finish. True when the phase advanced.
    bool CompleteGamePhase(GamePhaseType phase);
    // A runner entered the finish trigger; only the first one counts.
    void OnSomeoneReachedFinish(CharacterBehaviour* characterBehaviour) override;
    void Complete(bool isSuccess, float delayTime) override;

    // Scene data.
    void SetPlayerSpawnPoint(platform::GameObject* spawn) { _playerSpawnPoint = spawn; }
    void SetBotSpawnPoints(std::vector<platform::Ref<platform::GameObject>> spawns) {
        _botSpawnPoints = std::move(spawns);
    }
    void SetStartTransform(platform::GameObject* start) { _startTransform = start; }
    void SetFinishTransform(platform::GameObject* finish) { _finishTransform = finish; }
    MiniGameTagDictionary _miniGameTagDictionary;
    // Plays the swerve hint at the start of the race; handed on by the in-game controller.
    ::Game::Scripts::TutorialPlayerRef _tutorials;
    // Paths resolved in OnCreate (from level files).
    LevelReferencePaths _paths;

    void OnCreate() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "VyxLevelBehaviour"; }

private:
    void SetGamePhase(GamePhaseType phase);
    void BeginSwerveSlowmo();
    void EndSwerveSlowmo();
    void RefuseCompletion(GamePhaseType phase, const char* reason);
    void OnStarted() override { LevelStarted.Raise(); }

    GamePhaseType _gamePhase = GamePhaseType::Finished;
    platform::Ref<platform::GameObject> _playerSpawnPoint;
    std::vector<platform::Ref<platform::GameObject>> _botSpawnPoints;
    platform::Ref<platform::GameObject> _startTransform;
    platform::Ref<platform::GameObject> _finishTransform;
    float _levelLength = 0;
    float _initialTimeScale = 1;
    platform::Tween _slowmoTweener;
    platform::Tween _restoreTweener;
    // Phases whose refused completion has been logged (bit per phase).
    unsigned _refusalsLogged = 0;
    // Ends the slow motion at the player's first touch when the swerve hint was refused.
    platform::ScopedConnection _firstTouch;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
