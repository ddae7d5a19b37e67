#pragma once

#include "platform/math/Math.h"

namespace platform {

// A half-line: origin and unit direction.
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward();

    Ray() = default;
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The ray from the camera through a screen point (pixels, origin bottom-left), starting on the near
// plane. `view` maps world to camera space, `projection` camera to clip space (Matrix4x4::Perspective
// or Ortho).
Ray ScreenPointToRay(Vector2 screenPoint, Vector2 screenSize, const Matrix4x4& view, const Matrix4x4& projection);

// The same for a perspective camera given by its pose: vertical field of view in degrees, the
// aspect taken from the screen size.
Ray ScreenPointToRay(Vector2 screenPoint, Vector2 screenSize, Vector3 cameraPosition, Quaternion cameraRotation,
                     float fieldOfViewDeg, float nearClip);

}  // namespace platform
