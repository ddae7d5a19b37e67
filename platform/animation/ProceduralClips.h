#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"

namespace platform {

// Clips for figures built from primitives. They move the limbs "Head", "Torso", "LeftHand",
// "RightHand", "LeftLeg", "RightLeg" and, when present, "Body" (the node holding the whole
// figure, for bobbing and leaning). Limbs turn about their own origin, so a limb's origin should
// sit at its joint (shoulder, hip, neck) with the primitive hanging from it. The figure faces +Z.
class ProceduralClips {
public:
    // Name of the event the hitting swing raises at the moment of each blow.
    static constexpr const char* kHitEvent = "PlayHitParticle";

    static std::shared_ptr<const AnimationClip> Idle();
    static std::shared_ptr<const AnimationClip> Run();
    static std::shared_ptr<const AnimationClip> WheelRun();
    static std::shared_ptr<const AnimationClip> Swim();
    static std::shared_ptr<const AnimationClip> Climb();
    // One punch per loop; the event fires when the fist lands.
    static std::shared_ptr<const AnimationClip> Hit(const std::string& eventName = kHitEvent);
    static std::shared_ptr<const AnimationClip> Dance();
    static std::shared_ptr<const AnimationClip> Sad();
    static std::shared_ptr<const AnimationClip> Hang();

    // Moment of the blow within the hit clip (normalised).
    static constexpr float kHitImpact = 0.45f;

    // The runner's state table over "IsRunning", "IsWheelRunning", "IsSwimming", "IsClimbing",
    // "IsHitting", "IsDancing", "IsSad", "IsHanging"; idle when none is set. The mini-game
    // states outrank running, since running is left set while they play.
    static std::vector<AnimatorState> RunnerStates();
};

}  // namespace platform
