/*
 * Steers the camera on its object toward the highest-priority virtual camera, by a cut or a blend.
 * The Render hook added in OnCreate calls LateUpdate, which lets one UpdateNow through per frame.
 * UpdateNow picks the camera, starts or ends a blend and hands the resulting pose to Apply. Apply
 * also stores it in _output, the pose from which the next blend starts.
 */
#include "platform/render/CameraBrain.h"

#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace platform {

float CameraBlendDefinition::Weight(float elapsed) const {
    // Returning early keeps a zero time out of the division below. With a time of 2, an elapsed
    // 0.5 gives t = 0.25, so Linear weighs 0.25 and EaseInOut about 0.156.
    if (style == BlendStyle::Cut || time <= 0) return 1.0f;
    float t = Mathf::Clamp01(elapsed / time);
    return style == BlendStyle::Linear ? t : Mathf::SmoothStep(0, 1, t);
}

CameraBlendDefinition CameraBrain::BlendFor(const VirtualCamera* from, const VirtualCamera& to) const {
    const std::string fromName = from ? from->gameObject().Name() : std::string();
    // The first match wins, so specific pairs must come before entries with empty names. Without
    // an outgoing camera, only entries with an empty from can match.
    for (const CustomBlend& c : customBlends)
        if ((c.from.empty() || c.from == fromName) && (c.to.empty() || c.to == to.gameObject().Name())) return c.blend;
    return defaultBlend;
}

CameraBrain* CameraBrain::Main() {
    Camera* cam = Camera::main();
    return cam ? cam->gameObject().GetComponent<CameraBrain>() : nullptr;
}

void CameraBrain::OnCreate() {
    _output = {transform().Position(), transform().Rotation(), 60.0f};
    if (auto* cam = gameObject().GetComponent<Camera>()) _output.fieldOfView = cam->fieldOfView;
    if (Engine* engine = Engine::Current()) {
        _engine = engine;
        _hook = engine->AddHook(FrameStage::Render, [this] {
            if (IsActiveAndEnabled()) LateUpdate();
        });
        _hooked = true;
    }
}

void CameraBrain::OnDestroyed() {
    // A hook id belongs to the engine that issued it, so nothing is removed once another engine is
    // current.
    if (_hooked && Engine::Current() == _engine) Engine::Current()->RemoveHook(_hook);
    _hooked = false;
}

void CameraBrain::LateUpdate() {
    uint64_t frame = Time::frameCount();
    // A second update in the same frame would advance the blend twice.
    if (frame == _lastFrame) return;
    _lastFrame = frame;
    UpdateNow(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void CameraBrain::UpdateNow(float dt) {
    if (_blending) _elapsed += dt;

    VirtualCamera* best = VirtualCamera::HighestPriority();
    VirtualCamera* current = _active.Get();
    if (best != current) {
        VirtualCamera* outgoing = current;
        if (!best) {
            _blending = false;  // nothing to follow: the camera stays where it is
        } else if (const CameraBlendDefinition blend = BlendFor(outgoing, *best);
                   !_hasActive || blend.style == BlendStyle::Cut || blend.time <= 0) {
            _blending = false;
        } else {
            // Interrupting a blend (or losing the source camera) freezes the view of the moment.
            _from = (_blending || !outgoing) ? Ref<VirtualCamera>() : Ref<VirtualCamera>(outgoing);
            // _output is the pose last applied, and the weight is 0 in this frame, so the blend
            // starts without a jump.
            _fromPose = _output;
            _blending = true;
            _elapsed = 0;
            _duration = blend.time;
            _blendDef = blend;
        }
        _active = best;
        // False once no camera is left to follow, so the next one cuts in instead of blending.
        _hasActive = best != nullptr;
        if (best) CameraActivated.Raise(best, outgoing);
    }

    VirtualCamera* live = _active.Get();
    if (!live) return;
    CameraPose target = live->UpdatePose();
    if (_blending) {
        // A live source keeps moving during the blend; once it is gone, its last pose stays in
        // use.
        if (VirtualCamera* from = _from.Get(); from && from != live) _fromPose = from->UpdatePose();
        float w = _blendDef.Weight(_elapsed);
        Apply(Blend(_fromPose, target, w));
        // The small tolerance ends a blend whose summed frame times fall just short of the
        // duration.
        if (_elapsed >= _duration - 1e-5f) {
            _blending = false;
            _from.Reset();
        }
    } else {
        Apply(target);
    }
}

CameraPose CameraBrain::Blend(const CameraPose& a, const CameraPose& b, float w) const {
    return {Vector3::Lerp(a.position, b.position, w), Quaternion::Slerp(a.rotation, b.rotation, w),
            Mathf::Lerp(a.fieldOfView, b.fieldOfView, w)};
}

void CameraBrain::Apply(const CameraPose& pose) {
    _output = pose;
    transform().SetPositionAndRotation(pose.position, pose.rotation);
    if (auto* cam = gameObject().GetComponent<Camera>()) cam->fieldOfView = pose.fieldOfView;
}

}  // namespace platform
