/*
 * Ranks virtual cameras and computes where a camera stands and looks. Activation stamps a camera
 * from a rising counter and registers it; HighestPriority scans the registered cameras, using the
 * stamp to settle ties, and UpdatePose turns follow and look-at targets into a pose.
 */
#include "platform/render/VirtualCamera.h"

#include "platform/scene/GameObject.h"

namespace platform {

namespace {
uint64_t g_activationCounter = 0;
}

VirtualCamera::~VirtualCamera() { RenderRegistry::VirtualCameras().Remove(this); }

void VirtualCamera::OnActivated() {
    _activationSequence = ++g_activationCounter;
    RenderRegistry::VirtualCameras().Add(this);
}

void VirtualCamera::OnDeactivated() { RenderRegistry::VirtualCameras().Remove(this); }

void VirtualCamera::Prioritize() { _activationSequence = ++g_activationCounter; }

const std::vector<VirtualCamera*>& VirtualCamera::AllActive() { return RenderRegistry::VirtualCameras().Items(); }

// Priorities 10, 20, 20 with stamps 3, 1, 2 select the third camera. Null when none is active.
VirtualCamera* VirtualCamera::HighestPriority() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : AllActive()) {
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->_activationSequence > best->_activationSequence))
            best = v;
    }
    return best;
}

CameraPose VirtualCamera::UpdatePose() {
    Transform& t = transform();
    Vector3 position = t.Position();
    Quaternion rotation = t.Rotation();
    bool moved = false;
    if (GameObject* target = follow.Get()) {
        const Transform& tt = target->transform();
        position = tt.Position() + (offsetInTargetSpace ? tt.Rotation() * followOffset : followOffset);
        moved = true;
    }
    if (GameObject* target = lookAt.Get()) {
        // Aims from the position the follow step has just produced, so that step must come first.
        Vector3 toTarget = target->transform().Position() + lookAtOffset - position;
        // Closer than 1e-5 units there is no usable direction, so the rotation stays.
        if (toTarget.sqrMagnitude() > 1e-10f) {
            rotation = Quaternion::LookRotation(toTarget.normalized());
            moved = true;
        }
    }
    if (moved) t.SetPositionAndRotation(position, rotation);
    return {position, rotation, fieldOfView};
}

}  // namespace platform
