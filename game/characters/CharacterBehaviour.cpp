/*
 * Runs one racer as a state machine, together with its wall sensing, steering and brick-wall
 * breaking. Phase events and trigger volumes request states through UpdateState; each physics step
 * then turns the runner square to a side wall, lets the current state act and applies the sideways
 * moves. At a hit volume the runner picks a wall, the animation's blows wear it down, and its fall
 * leads back to running after a short delay. OnCreate has to run before a state is used, and
 * RegisterEvents before phase events can arrive.
 */
#include "game/characters/CharacterBehaviour.h"

#include <cmath>

#include "game/characters/BrickBehaviour.h"
#include "game/characters/CharacterAnimationController.h"
#include "game/characters/ICharacterSkin.h"
#include "game/characters/RaceLevel.h"
#include "game/characters/states/CharacterStates.h"
#include "game/trace/Trace.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/core/Log.h"
#include "platform/math/BitwiseEqual.h"
#include "platform/math/Mathf.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

using platform::Vector3;

namespace {
void Drop(platform::ScopedConnection& connection) { connection.Disconnect(); }
}  // namespace

CharacterBehaviour::CharacterBehaviour()
    : _spareState(std::make_unique<States::EmptyStateBehaviour>()),
      _emptyStateBehaviour(std::make_unique<States::EmptyStateBehaviour>()),
      _swimStateBehaviour(std::make_unique<States::SwimStateBehaviour>()),
      _climbStateBehaviour(std::make_unique<States::ClimbStateBehaviour>()),
      _liftStateBehaviour(std::make_unique<States::LiftStateBehaviour>()),
      _runStateBehaviour(std::make_unique<States::RunStateBehaviour>()),
      _hitStateBehaviour(std::make_unique<States::HitStateBehaviour>()) {
    // The spare empty state is current until OnCreate, so the pointer is never null and the first
    // UpdateState has a state to exit.
    _characterStateBehaviour = _spareState.get();
    _groundLayerMask = platform::LayerMask::GetMask({"Ground", "Water"});
    SideRayMask = platform::LayerMask::GetMask({"Wall"});
    for (MiniGameType type : AllMiniGameTypes) {
        _miniGameDefaultValues[type] = 0;
        _miniGameBonusValues[type] = 0;
    }
}

// Defined where the state types are complete, which unique_ptr needs in order to delete them.
CharacterBehaviour::~CharacterBehaviour() = default;

const std::string& CharacterBehaviour::RunnerName() const { return gameObject().Name(); }

CharacterBehaviour::MoverType* CharacterBehaviour::CharacterMover() const { return _characterMover.Get(); }

CharacterBehaviour::AnimationControllerType* CharacterBehaviour::CharacterAnimationController() const {
    return _characterAnimationController.Get();
}

// The components are searched once and a failed search is remembered too, so a skin added after
// the first call is not found.
ICharacterSkin* CharacterBehaviour::CharacterSkinBehaviour() {
    if (!_skinLooked) {
        _skinLooked = true;
        for (auto& component : gameObject().Components())
            if (auto* skin = dynamic_cast<ICharacterSkin*>(component.get())) {
                _characterSkinBehaviour = skin;
                // The raw interface pointer cannot tell when its object is gone, so a reference to
                // the same component is kept beside it for the check at the end.
                _characterSkinComponent = component.get();
                break;
            }
    }
    // The skin may have been destroyed since.
    return _characterSkinComponent ? _characterSkinBehaviour : nullptr;
}

BrickBehaviour* CharacterBehaviour::CurrentTarget() const { return _currentTarget.Get(); }

CharacterBehaviour::StateType& CharacterBehaviour::EmptyState() const { return *_emptyStateBehaviour; }
CharacterBehaviour::StateType& CharacterBehaviour::RunState() const { return *_runStateBehaviour; }
CharacterBehaviour::StateType& CharacterBehaviour::SwimState() const { return *_swimStateBehaviour; }
CharacterBehaviour::StateType& CharacterBehaviour::ClimbState() const { return *_climbStateBehaviour; }
CharacterBehaviour::StateType& CharacterBehaviour::LiftState() const { return *_liftStateBehaviour; }
CharacterBehaviour::StateType& CharacterBehaviour::HitState() const { return *_hitStateBehaviour; }

float CharacterBehaviour::GetMiniGameValue(MiniGameType type) const {
    return _miniGameDefaultValues.At(type) + _miniGameBonusValues.At(type);
}

// --- Creation and events

void CharacterBehaviour::OnCreate() {
    _characterMover = gameObject().GetComponent<MoverType>();
    if (transform().ChildCount() > 0) _model = &transform().GetChild(0)->gameObject();
    if (!_characterAnimationController)
        _characterAnimationController = gameObject().GetComponent<AnimationControllerType>();
    // States reach their runner through this pointer, so it must be set before the UpdateState
    // below calls EnterState.
    for (StateType* state :
         {static_cast<StateType*>(_spareState.get()), static_cast<StateType*>(_emptyStateBehaviour.get()),
          static_cast<StateType*>(_swimStateBehaviour.get()), static_cast<StateType*>(_climbStateBehaviour.get()),
          static_cast<StateType*>(_liftStateBehaviour.get()), static_cast<StateType*>(_runStateBehaviour.get()),
          static_cast<StateType*>(_hitStateBehaviour.get())})
        state->CharacterBehaviour = this;
    UpdateState(*_emptyStateBehaviour);
}

void CharacterBehaviour::OnDestroyed() {}

// Starts from no connections, so calling it again still leaves one subscription per event.
void CharacterBehaviour::RegisterEvents() {
    UnregisterEvents();
    _startedConnection = IRaceLevel::LevelStarted.Subscribe([this] { OnLevelStarted(); });
    _phaseConnection = IRaceLevel::OnGamePhaseChanged.Subscribe([this](GamePhaseType p) { OnGamePhaseChanged(p); });
    _finishConnection =
        IRaceLevel::SomeoneReachedFinish.Subscribe([this](CharacterBehaviour* c) { OnSomeoneReachedFinish(c); });
}

void CharacterBehaviour::UnregisterEvents() {
    Drop(_startedConnection);
    Drop(_phaseConnection);
    Drop(_finishConnection);
}

void CharacterBehaviour::OnLevelStarted() {
    if (auto* anim = CharacterAnimationController()) {
        anim->ResetAllAnimationStates();
        anim->Run(false);
    }
}

void CharacterBehaviour::OnGamePhaseChanged(GamePhaseType phase) {
    if (phase == GamePhaseType::Running) {
        // Bonuses are worked out before the run state is entered, so that the state can already
        // read the final values.
        SetBonusValues();
        _isRunning = true;
        // UpdateState accepts this only if the level already reports the Running phase by the time
        // it raises the event.
        UpdateState(*_runStateBehaviour);
    } else if (phase == GamePhaseType::Painting) {
        UpdateState(*_emptyStateBehaviour);
        transform().SetRotation(platform::Quaternion::identity());
    }
}

// The first finisher stops every subscribed runner, not just itself. The dance or sad flag is set
// after the state change, so nothing in the states' exit or entry can overwrite it.
void CharacterBehaviour::OnSomeoneReachedFinish(CharacterBehaviour* finisher) {
    _isRunning = false;
    UpdateState(*_emptyStateBehaviour);
    if (auto* anim = CharacterAnimationController()) {
        if (finisher == this)
            anim->Dance(true);
        else
            anim->Sad(true);
    }
}

void CharacterBehaviour::SetBonusValues() {
    ICharacterSkin* skin = CharacterSkinBehaviour();
    if (!skin) return;
    MiniGameValueDictionary counts = skin->GetMiniGameBonusValues();
    for (const auto& [type, count] : counts) {
        // With a Hit default of 10 and a count of 3 the bonus is 3 * 0.5 * 10 = 15, and
        // GetMiniGameValue then returns 25. Without a skin the previous bonuses stay.
        float percent = type == MiniGameType::Hit ? 0.5f : _bonusPercent;
        _miniGameBonusValues[type] = count * percent * _miniGameDefaultValues.At(type);
    }
}

// --- States

void CharacterBehaviour::UpdateState(StateType& newState) {
    platform::Log::Info(RunnerName() + " previousState : " + _characterStateBehaviour->StateName() +
                        " newState : " + newState.StateName());
    // The regular empty state is accepted at any time; other states need a level in the Running
    // phase. A late trigger or delayed call after the race is therefore ignored, though the log
    // line above is still written for it.
    if (&newState != _emptyStateBehaviour.get()) {
        IRaceLevel* level = RaceLevel::Current();
        if (!level || level->GamePhase() != GamePhaseType::Running) return;
    }
    // Exiting the climb can call OnExitState, which enters this method again and switches to
    // running before the outer call continues. The outer call then installs newState, so its
    // request is the one that lasts.
    _characterStateBehaviour->ExitState();
    _characterStateBehaviour = &newState;
    _characterStateBehaviour->EnterState();
    // The subscription lasts for one climb: it is made on entry and dropped in OnExitState.
    if (_characterStateBehaviour == _climbStateBehaviour.get()) {
        Drop(_climbExitConnection);
        _climbExitConnection = _climbStateBehaviour->OnExitState.Subscribe([this] { OnExitState(); });
    }
    // Leaving the climb re-enters running from inside its exit; that state is told once.
    if (_characterStateBehaviour == _announcedState) return;
    _announcedState = _characterStateBehaviour;
    StateEntered.Raise(*_characterStateBehaviour);
}

void CharacterBehaviour::OnExitState() {
    if (_characterStateBehaviour == _climbStateBehaviour.get()) {
        ClimbToggled.Raise(false);
        // Must come before UpdateState, which exits the climb state a second time; a connection
        // still in place could bring control back here without end.
        Drop(_climbExitConnection);
    }
    UpdateState(*_runStateBehaviour);
}

void CharacterBehaviour::Idle() {
    if (auto* anim = CharacterAnimationController()) anim->Idle();
}

// A skin on wheels takes precedence: its wheels and the wheel animation are switched together, and
// the foot-running flag is left alone.
void CharacterBehaviour::ToggleRun(bool on) {
    ICharacterSkin* skin = CharacterSkinBehaviour();
    auto* anim = CharacterAnimationController();
    if (skin && skin->IsUsingWheels()) {
        skin->ToggleWheelRun(on);
        if (anim) anim->WheelRun(on);
    } else if (anim) {
        anim->Run(on);
    }
}

void CharacterBehaviour::ToggleSwim(bool on) {
    if (auto* anim = CharacterAnimationController()) anim->Swim(on);
}

void CharacterBehaviour::ToggleLift(bool on) {
    if (auto* anim = CharacterAnimationController()) anim->Lift(on);
}

// --- Rays

std::optional<platform::RaycastHit> CharacterBehaviour::SideRay(bool toRight, float distance) const {
    const platform::Transform& t = transform();
    Vector3 origin = t.Position() + t.Up() * 1.2f;
    Vector3 direction = toRight ? t.Right() : -t.Right();
    ++_raysCast;
    return platform::Physics::Raycast(origin, direction, distance, SideRayMask);
}

// Right wins only when strictly nearer, so two walls at equal distance give left. With no wall on
// either side the hit is empty and isRight is false.
CharacterBehaviour::SideHit CharacterBehaviour::ClosestSide(float distance) const {
    auto right = SideRay(true, distance);
    auto left = SideRay(false, distance);
    if (right && (!left || right->distance < left->distance)) return {right, true};
    return {left, false};
}

std::optional<platform::RaycastHit> CharacterBehaviour::FrontRay(float sideOffset, float distance) const {
    const platform::Transform& t = transform();
    ++_raysCast;
    return platform::Physics::Raycast(t.Position() + t.Right() * sideOffset, t.Forward(), distance, SideRayMask);
}

// Uses world up and down, unlike the side rays, so the ground is found straight below even when
// the runner is tilted.
std::optional<platform::RaycastHit> CharacterBehaviour::GetTopRayHit(float distanceFromBottom, float distance) const {
    ++_raysCast;
    return platform::Physics::Raycast(transform().Position() + Vector3::up() * distanceFromBottom, Vector3::down(),
                                      distance, _groundLayerMask);
}

void CharacterBehaviour::FitToGround(float offset) {
    // Starting 5 units above and reaching 10 down, the ray finds ground up to 5 units below the
    // runner; beyond that the height is left alone. Ground at y 2 with an offset of 0.5 puts the
    // runner at 2.5.
    auto hit = GetTopRayHit(5, 10);
    if (!hit) return;
    // The mover follows its transform here, so the runner is placed without switching it off
    // (switching it off and on would rebuild its physics object on every step).
    Vector3 position = transform().Position();
    float height = hit->point.y + offset;
    if (position.y == height) return;
    position.y = height;
    transform().SetPosition(position);
}

// Returns a signed sideways speed, positive to the right, for getting round an obstacle within 3
// units ahead. It probes outwards in 0.2 steps up to 3 units, right before left, and the first
// clear lane decides: clear at 0.6 to the right gives 3.6, to the left -3.6. It gives 0 when the
// way ahead is clear and also when all the probes are blocked.
float CharacterBehaviour::GetAvoidSeparatorPosition() const {
    if (!FrontRay(0, 3)) return 0;
    for (int i = 1; i <= 15; ++i) {
        float offset = 0.2f * static_cast<float>(i);
        if (!FrontRay(offset, 3)) return 3 + offset;
        if (!FrontRay(-offset, 3)) return -(3 + offset);
    }
    return 0;
}

void CharacterBehaviour::Move(Vector3 displacement) {
    // A zero move changes nothing but would cost a sweep.
    if (displacement.x == 0 && displacement.y == 0 && displacement.z == 0) return;
    if (MoverType* mover = CharacterMover()) mover->Move(displacement);
}

// --- Physics step

void CharacterBehaviour::OnPhysicsStep() {
    if (!_isRunning) return;
    const float step = platform::Time::fixedDeltaTime();

    // Between separator triggers the runner keeps to the side they named, even if the other wall
    // is nearer; elsewhere it follows the closest one.
    SideHit side = _followSpecificSide ? SideHit{SideRay(_rayToRight, 10), _rayToRight} : ClosestSide(10);
    if (side.hit) {
        // This axis points away from the wall, so it equals the wall's normal once the runner is
        // square to it; the rotation between the two is the remaining error.
        Vector3 v = side.isRight ? -transform().Right() : transform().Right();
        platform::Quaternion q = platform::Quaternion::FromTo(v, side.hit->normal);
        // Square to the wall already, the usual case: FromTo's exact identity turns by nothing.
        float y = platform::BitwiseEqual(q, platform::Quaternion::identity()) ? 0 : q.eulerAngles().y;
        // Brings the yaw into the range -180 to 180 so the runner turns the short way: 350 becomes
        // -10.
        if (y >= 180) y -= 360;
        // The share of the error removed in this step, capped at 1 so that it cannot overshoot. A
        // rotation speed of 5 with a 0.02 s step gives 0.1, turning a 30 degree error by 3
        // degrees.
        float t = platform::Mathf::Clamp(_rotationSpeed * step, 0, 1);
        if (y * t != 0) {
            Vector3 euler = transform().EulerAngles();
            euler.y += y * t;
            transform().SetEulerAngles(euler);
        }
    }

    // Pausing holds back only the state's own update; wall alignment and the sideways moves go on.
    if (!_characterStateBehaviour->IsPaused) _characterStateBehaviour->OnUpdate();

    // Only the side the input pushes toward matters, so only that ray is cast.
    if (_diffX > 0 && SideRay(true, 1)) _diffX = 0;
    if (_diffX < 0 && SideRay(false, 1)) _diffX = 0;

    // The input is a distance per step (a _diffX of 0.5 moves 0.1 units), whereas the separator
    // value is a speed and is multiplied by the step time.
    Move(transform().Right() * (_diffX * 0.2f));
    Move(transform().Right() * (GetAvoidSeparatorPosition() * step));
}

// --- Triggers and brick walls

void CharacterBehaviour::OnVolumeEntered(platform::Collider& other) {
    platform::GameObject& go = other.gameObject();
    if (go.CompareTag(_separateLeftTag)) {
        _followSpecificSide = true;
        _rayToRight = false;
    } else if (go.CompareTag(_separateRightTag)) {
        _followSpecificSide = true;
        _rayToRight = true;
    } else if (go.CompareTag(_separateEndTag)) {
        _followSpecificSide = false;
    } else if (go.CompareTag(_runTag)) {
        UpdateState(*_runStateBehaviour);
    } else if (go.CompareTag(_climbTag)) {
        ClimbToggled.Raise(true);
        UpdateState(*_climbStateBehaviour);
    } else if (go.CompareTag(_swimTag)) {
        UpdateState(*_swimStateBehaviour);
    } else if (go.CompareTag(_liftTag)) {
        UpdateState(*_liftStateBehaviour);
    } else if (go.CompareTag(_hitTag)) {
        // The walls to choose from are looked up under the trigger's parent. If there are none,
        // the runner keeps its present state.
        platform::Transform* section = go.transform().Parent();
        BrickBehaviour* wall = section ? ChooseWall(*section) : nullptr;
        if (!wall) return;
        // The old wall's connections go before new ones are made. Ownership is taken at once, so
        // the next runner's ChooseWall prefers another free wall.
        ReleaseTarget();
        wall->SetOwner(this);
        _currentTarget = wall;
        if (auto* anim = CharacterAnimationController())
            _hitConnection = anim->OnHit.Subscribe([this] { OnHitWall(); });
        _explodeConnection = wall->OnBricksExplode.Subscribe([this] { OnBricksExplode(); });
        UpdateState(*_hitStateBehaviour);
    } else if (go.CompareTag(_finishTag)) {
        if (IRaceLevel* level = RaceLevel::Current()) level->OnSomeoneReachedFinish(this);
    }
}

BrickBehaviour* CharacterBehaviour::ChooseWall(platform::Transform& section) {
    // Its own wall if it took one already; else the nearest intact wall nobody has taken; else,
    // with more runners than walls, the nearest wall, shared.
    auto distance = [this](const BrickBehaviour& wall) {
        Vector3 d = wall.transform().Position() - transform().Position();
        return d.x * d.x + d.z * d.z;
    };
    BrickBehaviour* nearestFree = nullptr;
    BrickBehaviour* nearest = nullptr;
    for (BrickBehaviour* wall : section.gameObject().GetComponentsInChildren<BrickBehaviour>(true)) {
        if (wall->Owner() == this) return wall;
        // Broken and taken walls count here too, so the fallback is null only when the section
        // holds no wall at all.
        if (!nearest || distance(*wall) < distance(*nearest)) nearest = wall;
        bool free = !wall->Owner() && !wall->IsDead();
        if (free && (!nearestFree || distance(*wall) < distance(*nearestFree))) nearestFree = wall;
    }
    return nearestFree ? nearestFree : nearest;
}

// Only stops listening; _currentTarget and the wall's owner are left as they are.
void CharacterBehaviour::ReleaseTarget() {
    Drop(_hitConnection);
    Drop(_explodeConnection);
}

void CharacterBehaviour::OnHitWall() {
    BrickBehaviour* wall = _currentTarget.Get();
    if (!wall) return;
    // Remembered so that a blow on a shared wall that has already fallen is not traced as a second
    // break.
    const bool wasDead = wall->IsDead();
    // A breaking blow runs OnBricksExplode inside this call, while _currentTarget is still set. A
    // wall at 100 health hit for 25 falls on the fourth blow.
    wall->SetHealth(wall->Health() - GetMiniGameValue(MiniGameType::Hit));
    if (!wasDead && wall->IsDead()) game::Trace::Write("WallBroken", {{"runner", RunnerIndex}});
    if (platform::ParticleSystem* particle = _hitParticle.Get()) {
        particle->Stop();
        particle->Play();
    }
    if (wall->Health() <= 0) {
        _currentTarget.Reset();
        // Further blows of the animation must not reach a wall that is already down.
        Drop(_hitConnection);
        UpdateState(*_emptyStateBehaviour);
        // The runner may be destroyed during the half second, so the callback holds a reference it
        // can test instead of a bare this. If the race has ended by then, UpdateState turns the
        // request down.
        platform::Ref<CharacterBehaviour> self = this;
        ZephyrCoroutine::CoroutineController::DoAfterGivenTime(0.5f, [self] {
            if (CharacterBehaviour* runner = self.Get()) runner->UpdateState(*runner->_runStateBehaviour);
        });
    }
}

// On a shared wall this also runs when another runner lands the breaking blow. This runner then
// keeps its target and stays in the hit state until its own next blow finds the wall's health used
// up.
void CharacterBehaviour::OnBricksExplode() {
    if (_currentTarget) Drop(_explodeConnection);
    WallBroken.Raise();
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
