#pragma once

#include <cstdint>

#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/render/RenderRegistry.h"
#include "platform/scene/Component.h"

namespace platform {

class GameObject;

// Where a camera is and where it looks.
struct CameraPose {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60.0f;
};

// A candidate placement for the main camera. The CameraBrain follows the highest-priority one
// that is active and enabled (ties: the most recently activated). Without a follow target the
// pose is the object's own transform; with one, the camera sits at the target plus `followOffset`
// (in the target's frame when `offsetInTargetSpace`). With a look-at target it faces that point,
// else it keeps its own rotation.
class VirtualCamera : public Component {
public:
    VirtualCamera() = default;
    explicit VirtualCamera(int p) : priority(p) {}
    ~VirtualCamera() override;

    int priority = 10;
    float fieldOfView = 60.0f;
    Ref<GameObject> follow;
    Vector3 followOffset{0, 0, 0};
    bool offsetInTargetSpace = false;
    Ref<GameObject> lookAt;
    Vector3 lookAtOffset{0, 0, 0};

    // Computes this frame's pose and places the object there when it follows or looks at a target.
    CameraPose UpdatePose();
    // Order of the last activation; the newest wins a priority tie.
    uint64_t ActivationSequence() const { return _activationSequence; }
    // Moves this camera to the front of its priority tie, as a fresh activation would.
    void Prioritize();

    // Active and enabled virtual cameras.
    static const std::vector<VirtualCamera*>& AllActive();
    // The camera the brain should follow: highest priority, newest on a tie; none without.
    static VirtualCamera* HighestPriority();

    std::string TypeName() const override { return "VirtualCamera"; }
    void OnActivated() override;
    void OnDeactivated() override;

private:
    template <typename>
    friend class RegistryList;
    int _registryIndex = -1;
    uint64_t _activationSequence = 0;
};

}  // namespace platform
