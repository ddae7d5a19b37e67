#include "platform/animation/AnimationClip.h"

namespace platform {

Pose Pose::Blend(const Pose& from, const Pose& to, float weight) {
    weight = Mathf::Clamp01(weight);
    Pose out;
    LimbPose rest;
    for (auto& [name, a] : from.limbs) {
        auto it = to.limbs.find(name);
        const LimbPose& b = it != to.limbs.end() ? it->second : rest;
        out.limbs[name] = {Quaternion::Slerp(a.rotation, b.rotation, weight),
                           Vector3::Lerp(a.offset, b.offset, weight)};
    }
    for (auto& [name, b] : to.limbs)
        if (!from.limbs.contains(name))
            out.limbs[name] = {Quaternion::Slerp(rest.rotation, b.rotation, weight),
                               Vector3::Lerp(rest.offset, b.offset, weight)};
    return out;
}

}  // namespace platform
