#include "platform/animation/ProceduralClips.h"

#include <cmath>

namespace platform {

namespace {

constexpr float kTau = 2.0f * Mathf::PI;

float Wave(float u, float cycles = 1.0f, float phase = 0.0f) { return std::sin(kTau * (u * cycles + phase)); }

// The figure's limbs, listed by every clip so that samples pose them by index.
enum FigureLimb : size_t { kBody, kTorso, kHead, kLeftHand, kRightHand, kLeftLeg, kRightLeg };

std::shared_ptr<const AnimationClip> Make(std::string name, float length, std::function<void(float, Pose&)> sample,
                                          std::vector<AnimationEventMark> events = {}) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->loop = true;
    clip->limbs = {"Body", "Torso", "Head", "LeftHand", "RightHand", "LeftLeg", "RightLeg"};  // as FigureLimb
    clip->sample = std::move(sample);
    clip->events = std::move(events);
    return clip;
}

// Rotations about X swing a hanging limb: negative forward, positive back. About Z: positive
// moves a hanging limb towards +X (the figure's right).

}  // namespace

std::shared_ptr<const AnimationClip> ProceduralClips::Idle() {
    static auto clip = Make("Idle", 2.0f, [](float u, Pose& p) {
        float breathe = Wave(u);
        p.Set(kBody, {}, {0, 0.015f * breathe, 0});
        p.Set(kTorso, {2.0f * breathe, 0, 0});
        p.Set(kHead, {3.0f * Wave(u, 1, 0.25f), 4.0f * Wave(u, 0.5f), 0});
        p.Set(kLeftHand, {0, 0, -4.0f - 2.0f * breathe});
        p.Set(kRightHand, {0, 0, 4.0f + 2.0f * breathe});
        p.Set(kLeftLeg, {});
        p.Set(kRightLeg, {});
    });
    return clip;
}

std::shared_ptr<const AnimationClip> ProceduralClips::Run() {
    static auto clip = Make("Run", 0.6f, [](float u, Pose& p) {
        float s = Wave(u);
        // Two bobs per stride: the body rises on each push-off.
        p.Set(kBody, {8.0f, 0, 0}, {0, 0.08f * std::fabs(s), 0});
        p.Set(kTorso, {6.0f, 5.0f * s, 0});
        p.Set(kHead, {-6.0f, -4.0f * s, 0});
        p.Set(kLeftLeg, {-45.0f * s, 0, 0});
        p.Set(kRightLeg, {45.0f * s, 0, 0});
        // Arms swing against the legs, bent forward a little.
        p.Set(kLeftHand, {-20.0f + 40.0f * s, 0, -6.0f});
        p.Set(kRightHand, {-20.0f - 40.0f * s, 0, 6.0f});
    });
    return clip;
}

std::shared_ptr<const AnimationClip> ProceduralClips::WheelRun() {
    static auto clip = Make("WheelRun", 0.8f, [](float u, Pose& p) {
        float sway = Wave(u);
        // Rolling: legs still and together, crouched and leaning into the ride, arms out back.
        p.Set(kBody, {15.0f, 0, 6.0f * sway}, {0, -0.05f, 0});
        p.Set(kTorso, {10.0f, 0, 0});
        p.Set(kHead, {-12.0f, 0, -4.0f * sway});
        p.Set(kLeftLeg, {-15.0f, 0, 0});
        p.Set(kRightLeg, {-15.0f, 0, 0});
        p.Set(kLeftHand, {35.0f, 0, -35.0f + 5.0f * sway});
        p.Set(kRightHand, {35.0f, 0, 35.0f + 5.0f * sway});
    });
    return clip;
}

std::shared_ptr<const AnimationClip> ProceduralClips::Swim() {
    static auto clip = Make("Swim", 1.2f, [](float u, Pose& p) {
        // Front crawl: body flat and rolling, arms windmill half a turn apart, legs flutter.
        float roll = Wave(u);
        p.Set(kBody, {70.0f, 0, 12.0f * roll});
        p.Set(kTorso, {});
        p.Set(kHead, {-50.0f, 15.0f * Wave(u, 1, 0.25f), 0});
        p.Set(kLeftHand, {-360.0f * u, 0, -10.0f});
        p.Set(kRightHand, {-360.0f * u - 180.0f, 0, 10.0f});
        p.Set(kLeftLeg, {20.0f * Wave(u, 4), 0, 0});
        p.Set(kRightLeg, {-20.0f * Wave(u, 4), 0, 0});
    });
    return clip;
}

std::shared_ptr<const AnimationClip> ProceduralClips::Climb() {
    static auto clip = Make("Climb", 0.9f, [](float u, Pose& p) {
        // Hands reach up in turn, the opposite knee lifts, the body pulls up with each reach.
        float s = Wave(u);
        p.Set(kBody, {-5.0f, 0, 0}, {0, 0.05f * std::fabs(s), 0});
        p.Set(kTorso, {0, 6.0f * s, 0});
        p.Set(kHead, {-15.0f, 0, 0});
        p.Set(kLeftHand, {-160.0f - 25.0f * s, 0, -15.0f});
        p.Set(kRightHand, {-160.0f + 25.0f * s, 0, 15.0f});
        p.Set(kLeftLeg, {-25.0f - 25.0f * s, 0, 0}, {0, 0.08f * std::max(0.0f, s), 0});
        p.Set(kRightLeg, {-25.0f + 25.0f * s, 0, 0}, {0, 0.08f * std::max(0.0f, -s), 0});
    });
    return clip;
}

std::shared_ptr<const AnimationClip> ProceduralClips::Hit(const std::string& eventName) {
    auto sample = [](float u, Pose& p) {
        // Wind up (0..0.3), strike (0.3..impact), hold, recover.
        float punch;
        if (u < 0.3f)
            punch = -Mathf::SmoothStep(0, 1, u / 0.3f);  // pulling back
        else if (u < kHitImpact)
            punch = -1.0f + 2.0f * Mathf::SmoothStep(0, 1, (u - 0.3f) / (kHitImpact - 0.3f));
        else if (u < 0.6f)
            punch = 1.0f;
        else
            punch = 1.0f - Mathf::SmoothStep(0, 1, (u - 0.6f) / 0.4f);
        // The right fist: back behind the shoulder, then straight forward at shoulder height.
        p.Set(kRightHand, {punch >= 0 ? -90.0f * punch : 50.0f * -punch, 0, 8.0f});
        p.Set(kLeftHand, {-70.0f, 0, -10.0f});  // guard up
        p.Set(kTorso, {5.0f, -25.0f * punch, 0});
        p.Set(kBody, {5.0f + 5.0f * std::max(0.0f, punch), 0, 0}, {0, 0, 0.06f * std::max(0.0f, punch)});
        p.Set(kHead, {-5.0f, 10.0f * punch, 0});
        p.Set(kLeftLeg, {-20.0f, 0, 0});  // stance: left foot forward
        p.Set(kRightLeg, {15.0f, 0, 0});
    };
    if (eventName == kHitEvent) {
        static auto clip = Make("Hit", 0.5f, sample, {{kHitImpact, kHitEvent}});
        return clip;
    }
    return Make("Hit", 0.5f, sample, {{kHitImpact, eventName}});
}

std::shared_ptr<const AnimationClip> ProceduralClips::Dance() {
    static auto clip = Make("Dance", 1.0f, [](float u, Pose& p) {
        // Arms up waving in turn, hips swaying, a bounce on every beat.
        float s = Wave(u);
        p.Set(kBody, {0, 20.0f * s, 8.0f * s}, {0.05f * s, 0.06f * std::fabs(Wave(u, 2)), 0});
        p.Set(kTorso, {0, 0, -6.0f * s});
        p.Set(kHead, {0, -15.0f * s, 10.0f * Wave(u, 2)});
        p.Set(kLeftHand, {0, 0, -150.0f + 35.0f * s});
        p.Set(kRightHand, {0, 0, 150.0f + 35.0f * s});
        p.Set(kLeftLeg, {-25.0f * std::max(0.0f, s), 0, -8.0f});
        p.Set(kRightLeg, {-25.0f * std::max(0.0f, -s), 0, 8.0f});
    });
    return clip;
}

std::shared_ptr<const AnimationClip> ProceduralClips::Sad() {
    static auto clip = Make("Sad", 2.5f, [](float u, Pose& p) {
        // Slumped: head hung, shoulders forward, arms limp, a slow sigh.
        float sigh = Wave(u);
        p.Set(kBody, {8.0f, 0, 0}, {0, -0.05f + 0.01f * sigh, 0});
        p.Set(kTorso, {18.0f + 2.0f * sigh, 0, 0});
        p.Set(kHead, {40.0f + 4.0f * sigh, 8.0f * Wave(u, 0.5f), 0});
        p.Set(kLeftHand, {-8.0f, 0, 4.0f});
        p.Set(kRightHand, {-8.0f, 0, -4.0f});
        p.Set(kLeftLeg, {0, 0, 3.0f});
        p.Set(kRightLeg, {0, 0, -3.0f});
    });
    return clip;
}

std::shared_ptr<const AnimationClip> ProceduralClips::Hang() {
    static auto clip = Make("Hang", 1.4f, [](float u, Pose& p) {
        // Both arms straight up holding on, the body swings gently, legs dangle after it.
        float swing = Wave(u);
        p.Set(kBody, {6.0f * swing, 0, 3.0f * Wave(u, 1, 0.25f)});
        p.Set(kTorso, {});
        p.Set(kHead, {-10.0f, 0, 0});
        p.Set(kLeftHand, {-175.0f, 0, -8.0f});
        p.Set(kRightHand, {-175.0f, 0, 8.0f});
        p.Set(kLeftLeg, {-10.0f * Wave(u, 1, 0.15f), 0, -4.0f});
        p.Set(kRightLeg, {-10.0f * Wave(u, 1, 0.2f), 0, 4.0f});
    });
    return clip;
}

std::vector<AnimatorState> ProceduralClips::RunnerStates() {
    return {
        {"Idle", Idle(), {}, 0},
        {"Run", Run(), {{"IsRunning", true}}, 1},
        {"WheelRun", WheelRun(), {{"IsWheelRunning", true}}, 2},
        {"Swim", Swim(), {{"IsSwimming", true}}, 3},
        {"Climb", Climb(), {{"IsClimbing", true}}, 3},
        {"Hit", Hit(), {{"IsHitting", true}}, 3},
        {"Dance", Dance(), {{"IsDancing", true}}, 3},
        {"Sad", Sad(), {{"IsSad", true}}, 3},
        {"Hang", Hang(), {{"IsHanging", true}}, 3},
    };
}

}  // namespace platform
