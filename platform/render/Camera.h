#pragma once

#include "platform/math/Math.h"
#include "platform/math/Ray.h"
#include "platform/render/RenderRegistry.h"
#include "platform/scene/Component.h"

namespace platform {

enum class CameraClearFlags { Skybox, SolidColor };

// A perspective camera looking along its transform's forward axis. Screen points are in window
// pixels with the origin at the bottom left (Screen::width x Screen::height).
class Camera : public Component {
public:
    Camera() = default;
    ~Camera() override;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    // The camera tagged "MainCamera", else the first active and enabled one; none without.
    static Camera* main();

    float aspect() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    // Ray from the near plane through the screen point.
    Ray ScreenPointToRay(Vector2 screenPoint) const;
    Ray ScreenPointToRay(Vector3 screenPoint) const { return ScreenPointToRay(screenPoint.xy()); }
    // x, y in screen pixels; z is the distance in front of the camera (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 worldPoint) const;
    // Inverse of WorldToScreenPoint: z is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;

    std::string TypeName() const override { return "Camera"; }
    void OnActivated() override;
    void OnDeactivated() override;

private:
    template <typename>
    friend class RegistryList;
    int _registryIndex = -1;
};

}  // namespace platform
