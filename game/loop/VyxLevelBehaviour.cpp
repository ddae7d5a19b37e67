/*
 * Runs a race level: it places the runners, steps through the game phases, slows time at the start
 * and ends the race at the finish. OnCreate turns the path strings into references, which
 * Initialize then uses, so it has to come first. CompleteCurrentGamePhase makes each phase step,
 * and CompleteGamePhase puts checks before the same step. Entering Running starts a slow motion of
 * the global time scale that lasts until the hint completes or, without a hint, the player
 * touches. OnSomeoneReachedFinish moves the phase on and reports the outcome through Complete.
 */
#include "game/loop/VyxLevelBehaviour.h"

#include <algorithm>

#include "game/characters/BotBehaviour.h"
#include "game/characters/CharacterBehaviour.h"
#include "game/characters/InputController.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/loop/GameController.h"
#include "game/trace/Trace.h"
#include "platform/core/Log.h"
#include "platform/time/Time.h"
#include "platform/tween/DOVirtual.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

using ::Game::Scripts::Controllers::GameController;
using platform::Time;

namespace {
platform::Transform* TransformOf(const platform::Ref<platform::GameObject>& object) {
    platform::GameObject* go = object.Get();
    return go ? &go->transform() : nullptr;
}
}  // namespace

platform::Transform* VyxLevelBehaviour::PlayerSpawnPoint() const { return TransformOf(_playerSpawnPoint); }

std::vector<platform::Transform*> VyxLevelBehaviour::BotSpawnPoints() const {
    std::vector<platform::Transform*> out;
    out.reserve(_botSpawnPoints.size());
    for (auto& spawn : _botSpawnPoints) out.push_back(TransformOf(spawn));
    return out;
}

platform::Transform* VyxLevelBehaviour::FinishTransform() const { return TransformOf(_finishTransform); }

void VyxLevelBehaviour::OnCreate() {
    auto resolve = [this](const std::string& path) -> platform::GameObject* {
        if (path.empty()) return nullptr;
        platform::Transform* found = transform().Find(path);
        if (!found) platform::Log::Error("VyxLevelBehaviour: no object at '" + path + "' in " + gameObject().Name());
        return found ? &found->gameObject() : nullptr;
    };
    // An empty path keeps the reference as it is; a path that finds nothing is logged and sets
    // null.
    if (!_paths.playerSpawnPoint.empty()) _playerSpawnPoint = resolve(_paths.playerSpawnPoint);
    if (!_paths.botSpawnPoints.empty()) {
        _botSpawnPoints.clear();
        for (auto& path : _paths.botSpawnPoints) _botSpawnPoints.emplace_back(resolve(path));
    }
    if (!_paths.startTransform.empty()) _startTransform = resolve(_paths.startTransform);
    if (!_paths.finishTransform.empty()) _finishTransform = resolve(_paths.finishTransform);
}

void VyxLevelBehaviour::OnDestroyed() {
    // Both tweens write the global time scale and would otherwise go on doing so after the level
    // is gone.
    _slowmoTweener.Kill();
    _restoreTweener.Kill();
}

void VyxLevelBehaviour::Initialize(std::function<void()> onInitialized) {
    // Read before the phase changes, because the slow motion starts from this value and returns to
    // it.
    _initialTimeScale = Time::timeScale();

    if (GameController* controller = GameController::Instance()) {
        if (auto* player = controller->PlayerBehaviour(); player && PlayerSpawnPoint())
            player->transform().SetPosition(PlayerSpawnPoint()->Position());
        auto bots = controller->BotBehaviours();
        auto spawns = BotSpawnPoints();
        // Paired by index: with 3 bots and 2 spawn points the third bot stays where it is.
        for (size_t i = 0; i < bots.size(); ++i)
            if (i < spawns.size() && bots[i] && spawns[i]) bots[i]->transform().SetPosition(spawns[i]->Position());
    }

    MiniGameTypes.clear();
    if (transform().ChildCount() > 0) {
        platform::Transform* sections = transform().GetChild(transform().ChildCount() - 1);
        // Types are listed in the order their sections first appear: Run, Hit, Run gives Run, Hit.
        for (platform::Transform* section : sections->Children())
            for (const auto& [type, tag] : _miniGameTagDictionary)
                if (section->gameObject().CompareTag(tag) &&
                    std::find(MiniGameTypes.begin(), MiniGameTypes.end(), type) == MiniGameTypes.end())
                    MiniGameTypes.push_back(type);
    }

    // Precedes the base call, so OnGamePhaseChanged is raised before Started.
    CompleteCurrentGamePhase();
    LevelBehaviour::Initialize(std::move(onInitialized));

    platform::Transform* start = TransformOf(_startTransform);
    platform::Transform* finish = FinishTransform();
    // Straight-line distance: start (0, 0, 0) and finish (3, 0, 4) give 5. With either end missing
    // the length is 0.
    _levelLength = start && finish ? (finish->Position() - start->Position()).magnitude() : 0.0f;
}

void VyxLevelBehaviour::SetGamePhase(GamePhaseType phase) {
    _gamePhase = phase;
    game::Trace::Write("PhaseChanged", {{"phase", std::string(GamePhaseName(phase))}});
    OnGamePhaseChanged.Raise(phase);
}

void VyxLevelBehaviour::CompleteCurrentGamePhase() {
    // Apart from the step after Finished, the order of play is the order of the enumerators, so
    // inserting or moving one changes it.
    GamePhaseType next = _gamePhase == GamePhaseType::Finished
                             ? GamePhaseType::Painting
                             : static_cast<GamePhaseType>(static_cast<int>(_gamePhase) + 1);
    SetGamePhase(next);
    if (_gamePhase == GamePhaseType::Running) BeginSwerveSlowmo();
}

bool VyxLevelBehaviour::CompleteGamePhase(GamePhaseType phase) {
    // A late completion of an earlier phase would otherwise end the current one, as
    // CompleteCurrentGamePhase does not ask which is meant.
    if (phase != _gamePhase) {
        RefuseCompletion(phase, "it is not the current phase");
        return false;
    }
    if (phase == GamePhaseType::Running) {
        RefuseCompletion(phase, "the race ends only when a runner reaches the finish");
        return false;
    }
    CompleteCurrentGamePhase();
    return true;
}

void VyxLevelBehaviour::RefuseCompletion(GamePhaseType phase, const char* reason) {
    // One bit per phase keeps a caller that repeats its request from flooding the log: value 2
    // gives 1 << 2 = 4. The reason is not part of the key, so a phase is logged once whatever the
    // reason.
    const unsigned bit = 1u << static_cast<unsigned>(phase);
    if (_refusalsLogged & bit) return;
    _refusalsLogged |= bit;
    platform::Log::Warning("VyxLevelBehaviour: ignoring a completion of " + std::string(GamePhaseName(phase)) +
                           " during " + std::string(GamePhaseName(_gamePhase)) + ": " + reason);
    game::Trace::Write("PhaseCompletionIgnored", {{"phase", std::string(GamePhaseName(phase))},
                                                  {"current", std::string(GamePhaseName(_gamePhase))}});
}

void VyxLevelBehaviour::BeginSwerveSlowmo() {
    _slowmoTweener.Kill();
    // From a scale of 1 the time runs at 0.75 after half a second and 0.5 after one, then stops.
    // SetUpdate(true) makes the tween run on unscaled time; otherwise it would slow itself down.
    _slowmoTweener = platform::DOVirtual::Float(_initialTimeScale, 0.5f, 1.0f, [](float v) { Time::SetTimeScale(v); })
                         .SetEase(platform::Ease::Linear)
                         .SetUpdate(true)
                         .OnComplete([] { Time::SetTimeScale(0); });
    platform::Ref<VyxLevelBehaviour> self = this;
    const bool shown = _tutorials.Play(
        ::Game::Scripts::TutorialType::Drag,
        [self] {
            if (VyxLevelBehaviour* level = self.Get()) level->EndSwerveSlowmo();
        },
        "Swerve to Start", 1.0f);
    // Without the hint (another one still runs) the player's first touch resumes the race itself.
    if (!shown)
        _firstTouch = ::Game::Scripts::Helpers::InputController::PointerDown.Subscribe([self](platform::Vector2) {
            if (VyxLevelBehaviour* level = self.Get()) level->EndSwerveSlowmo();
        });
}

void VyxLevelBehaviour::EndSwerveSlowmo() {
    _firstTouch.Disconnect();
    // Killed without completing, as completing would set the time scale to 0.
    _slowmoTweener.Kill(false);
    _restoreTweener.Kill();
    // Starts at 0.5 even from a standstill, so the world moves again at once instead of creeping
    // up from 0.
    _restoreTweener = platform::DOVirtual::Float(0.5f, _initialTimeScale, 0.5f, [](float v) { Time::SetTimeScale(v); })
                          .SetEase(platform::Ease::Linear)
                          .SetUpdate(true);
}

void VyxLevelBehaviour::OnSomeoneReachedFinish(CharacterBehaviour* characterBehaviour) {
    // The race is already decided; a runner arriving now changes nothing.
    if (_gamePhase == GamePhaseType::Finished) return;
    CompleteCurrentGamePhase();
    // Stays false for a null runner or without a controller, which then counts as a loss.
    bool isPlayer = false;
    if (GameController* controller = GameController::Instance())
        isPlayer = characterBehaviour && controller->PlayerBehaviour() == characterBehaviour;
    game::Trace::Write(
        "ReachedFinish",
        {{"runner", characterBehaviour ? characterBehaviour->RunnerName() : std::string()}, {"isPlayer", isPlayer}});
    SomeoneReachedFinish.Raise(characterBehaviour);
    Complete(isPlayer, 1.0f);
}

void VyxLevelBehaviour::Complete(bool isSuccess, float delayTime) { LevelBehaviour::Complete(isSuccess, delayTime); }

}  // namespace CpiTemplate::Game::Scripts::Behaviours
