#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/Component.h"

namespace platform {

enum class BlendStyle { Cut, EaseInOut, Linear };

struct CameraBlendDefinition {
    BlendStyle style = BlendStyle::EaseInOut;
    float time = 2.0f;  // seconds

    // Blend weight of the incoming camera after `elapsed` seconds, in [0, 1].
    float Weight(float elapsed) const;
};

// Sits on the main camera and places it every frame: at the highest-priority active virtual
// camera, or on the way to it. A change of camera blends position, rotation and field of view
// over `defaultBlend`; a change during a blend starts from where the camera is at that moment.
// Updates once per frame at the start of the render stage (after OnFrame, routines and tweens
// moved the targets), in game time unless `ignoreTimeScale`.
class CameraBrain : public Component {
public:
    CameraBrain() = default;
    explicit CameraBrain(CameraBlendDefinition blend) : defaultBlend(blend) {}

    CameraBlendDefinition defaultBlend;
    // Blends for particular changes, by the virtual cameras' object names; they win over the
    // default. An empty name matches any camera.
    struct CustomBlend {
        std::string from, to;
        CameraBlendDefinition blend;
    };
    std::vector<CustomBlend> customBlends;
    bool ignoreTimeScale = false;

    // The blend used for a change from `from` (may be none) to `to`.
    CameraBlendDefinition BlendFor(const VirtualCamera* from, const VirtualCamera& to) const;

    VirtualCamera* ActiveVirtualCamera() const { return _active.Get(); }
    bool IsBlending() const { return _blending; }
    // Seconds into the current blend and its length (0 when not blending).
    float BlendElapsed() const { return _blending ? _elapsed : 0.0f; }
    float BlendDuration() const { return _blending ? _duration : 0.0f; }
    const CameraPose& CurrentPose() const { return _output; }

    // (incoming, outgoing) when the followed virtual camera changes; outgoing may be none.
    Event<VirtualCamera*, VirtualCamera*> CameraActivated;

    // Runs this frame's update unless it already ran; the renderer calls it before drawing.
    void LateUpdate();
    // Places the camera now, with `dt` seconds of blend progress (tests and tools).
    void UpdateNow(float dt);

    // The brain of the main camera, if it has one.
    static CameraBrain* Main();

    std::string TypeName() const override { return "CameraBrain"; }
    void OnCreate() override;
    void OnDestroyed() override;

private:
    CameraPose Blend(const CameraPose& from, const CameraPose& to, float w) const;
    void Apply(const CameraPose& pose);

    Ref<VirtualCamera> _active;
    bool _hasActive = false;
    Ref<VirtualCamera> _from;  // live source of the blend; none when blending from a frozen pose
    CameraPose _fromPose;      // last pose of the source
    bool _blending = false;
    float _elapsed = 0, _duration = 0;
    CameraBlendDefinition _blendDef;
    CameraPose _output;
    uint64_t _lastFrame = UINT64_MAX;
    uint64_t _hook = 0;
    bool _hooked = false;
    void* _engine = nullptr;
};

}  // namespace platform
