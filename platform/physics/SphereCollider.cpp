/*
 * Keeps a sphere's radius and builds its Bullet shape.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

namespace platform {

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

Collider::ShapeData SphereCollider::CreateShape(Vector3 scale) const {
    // AddToBullet passes absolute scales: radius 0.5 under (1, 2, 3) becomes 1.5.
    float s = std::max({scale.x, scale.y, scale.z});
    ShapeData data;
    data.shape = std::make_unique<btSphereShape>(std::abs(_radius) * s);
    return data;
}

}  // namespace platform
