#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/core/GamePhaseType.h"
#include "game/core/MiniGameType.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/math/Color.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"

namespace platform {
class CharacterMover;
class ParticleSystem;
class GameObject;
}  // namespace platform

namespace CpiTemplate::Game::Scripts::Behaviours {

class BrickBehaviour;
class CharacterAnimationController;
class ICharacterSkin;
namespace States {
class CharacterStateBehaviour;
class EmptyStateBehaviour;
class SwimStateBehaviour;
class ClimbStateBehaviour;
class LiftStateBehaviour;
class RunStateBehaviour;
class HitStateBehaviour;
}  // namespace States

// A runner on the track, the player's or a bot. It lives in the main scene for the whole run;
// each level moves it to its spawn point. On every physics step of the race it turns parallel to
// the nearest side wall, applies the sideways input, slides around separators ahead and lets its
// current state move it; tagged trigger volumes switch the state.
class CharacterBehaviour : public platform::Component {
public:
    using AnimationControllerType = Behaviours::CharacterAnimationController;
    using MoverType = platform::CharacterMover;
    using StateType = States::CharacterStateBehaviour;

    CharacterBehaviour();
    ~CharacterBehaviour() override;

    // The runner's name as shown in logs and traces: its scene object's name.
    const std::string& RunnerName() const;

    MoverType* CharacterMover() const;
    AnimationControllerType* CharacterAnimationController() const;
    // The skin component on the same object, looked up on first read; none without one.
    ICharacterSkin* CharacterSkinBehaviour();
    BrickBehaviour* CurrentTarget() const;
    StateType* CurrentState() const { return _characterStateBehaviour; }
    // Raised once the runner is in another state than at the last raise.
    platform::Event<StateType&> StateEntered;
    // Raised when the brick wall this runner punches bursts.
    platform::Event<> WallBroken;
    // Raised on entering a climb section (true) and on leaving the climb state (false).
    platform::Event<bool> ClimbToggled;
    // The player's runner (the bots answer false).
    virtual bool IsPlayer() const { return false; }
    bool IsRunning() const { return _isRunning; }

    // Default plus bonus value; both dictionaries must hold the type (std::out_of_range if not).
    float GetMiniGameValue(MiniGameType type) const;
    // Puts the feet `offset` above the ground under the runner (ground ray height 5, length 10).
    void FitToGround(float offset);
    // The ground ray: from `distanceFromBottom` above the feet straight down, `distance` long.
    std::optional<platform::RaycastHit> GetTopRayHit(float distanceFromBottom, float distance) const;

    void Idle();
    void ToggleRun(bool on);
    void ToggleSwim(bool on);
    void ToggleLift(bool on);

    // Rays of the runner (world space, the runner's own axes).
    std::optional<platform::RaycastHit> SideRay(bool toRight, float distance) const;
    struct SideHit {
        std::optional<platform::RaycastHit> hit;
        bool isRight = false;
    };
    // The nearer of both side rays; ties and no hits go left.
    SideHit ClosestSide(float distance) const;
    std::optional<platform::RaycastHit> FrontRay(float sideOffset, float distance) const;
    // Sideways speed (units per second, + right) that slides around a separator straight ahead.
    float GetAvoidSeparatorPosition() const;

    // Ray casts made by all runners since the program started (for the race benchmark).
    static uint64_t RaysCast() { return _raysCast; }

    // Which states the runner can be in; for the player's steering, the autoplay driver and tests.
    StateType& EmptyState() const;
    StateType& RunState() const;
    StateType& SwimState() const;
    StateType& ClimbState() const;
    StateType& LiftState() const;
    StateType& HitState() const;

    // Tag names.
    const std::string _separateRightTag = "SeparateRight";
    const std::string _separateLeftTag = "SeparateLeft";
    const std::string _separateEndTag = "SeparateEnd";
    const std::string _runTag = "Run";
    const std::string _climbTag = "Climb";
    const std::string _swimTag = "Swim";
    const std::string _liftTag = "Lift";
    const std::string _hitTag = "Hit";
    const std::string _finishTag = "Finish";

    // The runner's place in the line-up: the player 0, the bots 1, 2, 3 (traces name runners by it).
    int RunnerIndex = 0;
    // The runner's body colour (the HUD marks the runner with it).
    platform::Color BodyColor = platform::Color::white();

    // Scene data and live values.
    float _rotationThreshold = 100;
    platform::LayerMask _groundLayerMask;
    platform::LayerMask SideRayMask;
    float _bonusPercent = 0.2f;
    MiniGameValueDictionary _miniGameDefaultValues;
    MiniGameValueDictionary _miniGameBonusValues;
    float _rotationSpeed = 0;
    float _diffX = 0;
    bool _followSpecificSide = false;
    bool _rayToRight = false;
    platform::Ref<platform::ParticleSystem> _hitParticle;
    platform::Ref<AnimationControllerType> _characterAnimationController;

    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnDestroyed() override;
    void OnVolumeEntered(platform::Collider& other) override;
    std::string TypeName() const override { return "CharacterBehaviour"; }

protected:
    virtual void RegisterEvents();
    virtual void UnregisterEvents();
    void UpdateState(StateType& newState);

private:
    void OnExitState();
    void OnHitWall();
    void OnBricksExplode();
    void OnLevelStarted();
    void OnGamePhaseChanged(GamePhaseType phase);
    void OnSomeoneReachedFinish(CharacterBehaviour* finisher);
    void SetBonusValues();
    void ReleaseTarget();
    BrickBehaviour* ChooseWall(platform::Transform& section);
    void Move(platform::Vector3 displacement);

    static inline uint64_t _raysCast = 0;
    static inline platform::ResetEntry _resetRaysCast{[] { _raysCast = 0; }};
    platform::Ref<MoverType> _characterMover;
    platform::Ref<platform::GameObject> _model;
    platform::Ref<platform::Component> _characterSkinComponent;
    ICharacterSkin* _characterSkinBehaviour = nullptr;
    bool _skinLooked = false;
    bool _isRunning = false;

    std::unique_ptr<States::EmptyStateBehaviour> _spareState;
    std::unique_ptr<States::EmptyStateBehaviour> _emptyStateBehaviour;
    std::unique_ptr<States::SwimStateBehaviour> _swimStateBehaviour;
    std::unique_ptr<States::ClimbStateBehaviour> _climbStateBehaviour;
    std::unique_ptr<States::LiftStateBehaviour> _liftStateBehaviour;
    std::unique_ptr<States::RunStateBehaviour> _runStateBehaviour;
    std::unique_ptr<States::HitStateBehaviour> _hitStateBehaviour;
    StateType* _characterStateBehaviour = nullptr;
    StateType* _announcedState = nullptr;

    platform::Ref<BrickBehaviour> _currentTarget;
    platform::ScopedConnection _hitConnection;
    platform::ScopedConnection _explodeConnection;
    platform::ScopedConnection _climbExitConnection;
    platform::ScopedConnection _startedConnection;
    platform::ScopedConnection _phaseConnection;
    platform::ScopedConnection _finishConnection;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
