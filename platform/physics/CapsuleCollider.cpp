#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

namespace platform {

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}

Collider::ShapeData CapsuleCollider::CreateShape(Vector3 scale) const {
    float r = std::abs(_radius) * std::max(scale.x, scale.z);
    float h = std::abs(_height) * scale.y;
    ShapeData data;
    // Bullet's height is the cylinder between the caps.
    data.shape = std::make_unique<btCapsuleShape>(r, std::max(h - 2.0f * r, 0.0f));
    return data;
}

}  // namespace platform
