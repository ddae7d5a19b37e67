/*
 * Registers active cameras and converts between screen pixels and world space. The matrices are
 * computed anew on each call from the transform, the lens fields and the current screen size, so
 * nothing is cached. Screen-to-world goes through a ray, world-to-screen through both matrices.
 */
#include "platform/render/Camera.h"

#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"

namespace platform {

Camera::~Camera() { RenderRegistry::Cameras().Remove(this); }

void Camera::OnActivated() { RenderRegistry::Cameras().Add(this); }
void Camera::OnDeactivated() { RenderRegistry::Cameras().Remove(this); }

Camera* Camera::main() {
    auto& cams = RenderRegistry::Cameras().Items();
    Camera* first = nullptr;
    for (Camera* c : cams) {
        if (c->gameObject().CompareTag("MainCamera")) return c;
        // Without a tagged camera the first registered one is used, or null when the list is
        // empty.
        if (!first) first = c;
    }
    return first;
}

float Camera::aspect() const {
    return Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()) : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Scale is fixed at one so that a scaled object does not distort the view.
    return Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(Vector2 p) const {
    Matrix4x4 inv = (projectionMatrix() * worldToCameraMatrix()).inverse();
    // Maps pixels to -1..1: x = 480 on a 1920-wide screen gives -0.5.
    float nx = 2.0f * p.x / static_cast<float>(Screen::width()) - 1.0f;
    float ny = 2.0f * p.y / static_cast<float>(Screen::height()) - 1.0f;
    Vector3 nearPoint = inv.MultiplyPoint({nx, ny, -1.0f});
    Vector3 farPoint = inv.MultiplyPoint({nx, ny, 1.0f});
    return Ray{nearPoint, (farPoint - nearPoint).normalized()};
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(w);
    Vector3 ndc = projectionMatrix().MultiplyPoint(view);
    // Depth is taken from view space, not from the projected z.
    return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(Screen::width()),
            (ndc.y + 1.0f) * 0.5f * static_cast<float>(Screen::height()), view.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    Ray ray = ScreenPointToRay(s.xy());
    // The ray starts on the near plane; walk to the requested depth along the view axis.
    Vector3 forward = transform().Forward();
    float along = Vector3::Dot(ray.direction, forward);
    Vector3 camPos = transform().Position();
    // A ray at right angles to the view axis, or pointing backwards, never reaches the depth; this
    // also avoids dividing by nearly zero.
    if (along < 1e-6f) return camPos;
    // The start already lies at near-plane depth: with 0.3 there and s.z = 10, the ray covers the
    // remaining 9.7, divided by along because slanted rays travel farther.
    float originDepth = Vector3::Dot(ray.origin - camPos, forward);
    return ray.origin + ray.direction * ((s.z - originDepth) / along);
}

}  // namespace platform
