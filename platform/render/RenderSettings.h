#pragma once

#include "platform/core/ProcessState.h"
#include "platform/math/Color.h"
#include "platform/scene/Component.h"

namespace platform {

enum class SkyMode { Color, Gradient };

// Scene-wide lighting and sky: the ambient light and the background the camera clears to.
class RenderSettings {
public:
    static Color ambientLight() { return _ambient; }
    static void SetAmbientLight(Color c) { _ambient = c; }

    static SkyMode skyMode() { return _skyMode; }
    static Color skyColor() { return _skyTop; }
    static Color skyTopColor() { return _skyTop; }
    static Color skyBottomColor() { return _skyMode == SkyMode::Color ? _skyTop : _skyBottom; }
    static void SetSkyColor(Color c) {
        _skyMode = SkyMode::Color;
        _skyTop = _skyBottom = c;
    }
    static void SetSkyGradient(Color top, Color bottom) {
        _skyMode = SkyMode::Gradient;
        _skyTop = top;
        _skyBottom = bottom;
    }

    // Directional-light shadows from opaque lit meshes onto lit meshes.
    static bool shadows() { return _shadows; }
    static void SetShadows(bool on) { _shadows = on; }

    static void Reset();

private:
    static inline bool _shadows = true;
    static inline Color _ambient{0.42f, 0.44f, 0.5f, 1};
    static inline SkyMode _skyMode = SkyMode::Gradient;
    static inline Color _skyTop{0.35f, 0.6f, 0.92f, 1};
    static inline Color _skyBottom{0.8f, 0.9f, 1.0f, 1};
    static inline ResetEntry _reset{[] { Reset(); }};
};

// A level's sky: applies its colour or gradient (and ambient light, when set) to RenderSettings
// whenever it becomes active.
class SkyBox : public Component {
public:
    SkyBox() = default;
    explicit SkyBox(Color c) : mode(SkyMode::Color), top(c), bottom(c) {}
    SkyBox(Color t, Color b) : mode(SkyMode::Gradient), top(t), bottom(b) {}

    SkyMode mode = SkyMode::Gradient;
    Color top{0.35f, 0.6f, 0.92f, 1};
    Color bottom{0.8f, 0.9f, 1.0f, 1};
    bool overrideAmbient = false;
    Color ambient{0.42f, 0.44f, 0.5f, 1};

    void Apply() const;

    std::string TypeName() const override { return "SkyBox"; }
    void OnActivated() override { Apply(); }
};

}  // namespace platform
