#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

// A limb's pose relative to its rest pose: a rotation applied after the rest rotation and an
// offset added to the rest position (both in the parent's space).
struct LimbPose {
    Quaternion rotation = Quaternion::identity();
    Vector3 offset;
};

// Poses of named limbs (child objects named "Head", "Torso", "LeftHand", ...).
struct Pose {
    std::map<std::string, LimbPose> limbs;

    void Set(const std::string& limb, Vector3 eulerDegrees, Vector3 offset = {}) {
        limbs[limb] = {Quaternion::Euler(eulerDegrees), offset};
    }
    // Blends two poses; a limb missing from one side blends from or to its rest pose.
    static Pose Blend(const Pose& from, const Pose& to, float weight);
};

// A point of a clip that calls the handler `name` on the animated object's components.
struct AnimationEventMark {
    float normalizedTime;  // 0..1 within one loop of the clip
    std::string name;
};

// A procedural clip: `sample` writes the pose at a normalised time in [0, 1).
struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds per loop at speed 1
    bool loop = true;
    std::function<void(float normalizedTime, Pose& pose)> sample;
    std::vector<AnimationEventMark> events;
};

}  // namespace platform
