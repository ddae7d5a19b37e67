#pragma once

#include <string>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace platform {
class Animator;
}

namespace CpiTemplate::Game::Scripts::Behaviours {

// Drives a runner's animator through its eight bool parameters. Each action clears the
// mini-game flags first, so at most one of them is set; running flags are left to Run/WheelRun.
class CharacterAnimationController : public platform::Component {
public:
    static constexpr const char* IsRunning = "IsRunning";
    static constexpr const char* IsWheelRunning = "IsWheelRunning";
    static constexpr const char* IsSwimming = "IsSwimming";
    static constexpr const char* IsClimbing = "IsClimbing";
    static constexpr const char* IsHitting = "IsHitting";
    static constexpr const char* IsDancing = "IsDancing";
    static constexpr const char* IsSad = "IsSad";
    static constexpr const char* IsHanging = "IsHanging";

    // Raised at the moment of each blow of the hitting animation.
    platform::Event<> OnHit;

    // Scene data; the Animator on the same object when not set.
    platform::Ref<platform::Animator> _anim;

    void ResetAllAnimationStates();
    void Idle();
    void Run(bool on);
    void WheelRun(bool on);
    void Swim(bool on);
    void Climb(bool on);
    void Hit(bool on);
    void Dance(bool on);
    void Sad(bool on);
    void Lift(bool on);
    void PauseCurrentAnimation();
    void ResumeCurrentAnimation();
    // Called by the hitting clip's animation event.
    void PlayHitParticle();

    platform::Animator* Anim() const { return _anim.Get(); }

    void OnCreate() override;
    bool OnAnimationEvent(const std::string& name) override;
    std::string TypeName() const override { return "CharacterAnimationController"; }

private:
    void Set(const char* parameter, bool value);

    // 1 rather than 0 before the first pause: resuming an animator never paused keeps it playing.
    float _lastAnimationSpeed = 1.0f;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
