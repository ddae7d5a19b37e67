/*
 * Turns a screen pixel into a world-space ray, either by unprojecting through the camera matrices
 * or directly from a camera pose and field of view. Both paths first map pixels to -1..1 and leave
 * normalising the direction to the Ray constructor.
 */
#include "platform/math/Ray.h"

#include <cmath>

namespace platform {

Ray ScreenPointToRay(Vector2 screenPoint, Vector2 screenSize, const Matrix4x4& view, const Matrix4x4& projection) {
    // Pixel 480 of 640 gives 0.5; a screen without width falls back to the centre, avoiding a
    // division by zero.
    float nx = screenSize.x > 0 ? 2.0f * screenPoint.x / screenSize.x - 1.0f : 0.0f;
    float ny = screenSize.y > 0 ? 2.0f * screenPoint.y / screenSize.y - 1.0f : 0.0f;
    Matrix4x4 clipToWorld = (projection * view).inverse();
    Vector3 nearPoint = clipToWorld.MultiplyPoint({nx, ny, -1.0f});
    Vector3 farPoint = clipToWorld.MultiplyPoint({nx, ny, 1.0f});
    return Ray(nearPoint, farPoint - nearPoint);
}

Ray ScreenPointToRay(Vector2 screenPoint, Vector2 screenSize, Vector3 cameraPosition, Quaternion cameraRotation,
                     float fieldOfViewDeg, float nearClip) {
    float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    float nx = screenSize.x > 0 ? 2.0f * screenPoint.x / screenSize.x - 1.0f : 0.0f;
    float ny = screenSize.y > 0 ? 2.0f * screenPoint.y / screenSize.y - 1.0f : 0.0f;
    float halfHeight = std::tan(fieldOfViewDeg * Mathf::Deg2Rad * 0.5f);
    // Camera space: +Z ahead, the near plane at z = nearClip.
    Vector3 local{nx * halfHeight * aspect, ny * halfHeight, 1.0f};
    Vector3 direction = cameraRotation * local;
    // The unnormalised direction has depth 1 in camera space, so scaling by nearClip lands on the
    // near plane even off-centre.
    return Ray(cameraPosition + direction * nearClip, direction);
}

}  // namespace platform
