/*
 * Builds a two-triangle collision mesh for a flat quad and maps points on it to texture
 * coordinates.
 */
#include "platform/physics/QuadCollider.h"

#include <btBulletCollisionCommon.h>

namespace platform {

void QuadCollider::SetSize(Vector2 size) {
    _size = size;
    ShapeChanged();
}

Vector2 QuadCollider::TextureCoordAt(Vector3 localPoint) const {
    // With width 2, x = 0.5 gives u = 0.75; a zero size gives the middle.
    float u = _size.x != 0 ? localPoint.x / _size.x + 0.5f : 0.5f;
    float v = _size.y != 0 ? localPoint.y / _size.y + 0.5f : 0.5f;
    return {Mathf::Clamp01(u), Mathf::Clamp01(v)};
}

Collider::ShapeData QuadCollider::CreateShape(Vector3 scale) const {
    float hx = 0.5f * _size.x * scale.x, hy = 0.5f * _size.y * scale.y;
    auto mesh = std::make_unique<btTriangleMesh>();
    btVector3 a(-hx, -hy, 0), b(hx, -hy, 0), c(hx, hy, 0), d(-hx, hy, 0);
    mesh->addTriangle(a, b, c);
    mesh->addTriangle(a, c, d);
    ShapeData data;
    data.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    // The Bullet shape only points at the mesh, so both must travel together in ShapeData.
    data.mesh = std::move(mesh);
    return data;
}

}  // namespace platform
