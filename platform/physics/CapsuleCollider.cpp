/*
 * Stores the capsule's dimensions, requests a rebuild when one is set, and leaves scaling to the
 * shared capsule helper.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "platform/physics/internal/CapsuleShape.h"

namespace platform {

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    // Outside the world this does nothing; only the stored radius changes.
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}

Collider::ShapeData CapsuleCollider::CreateShape(Vector3 scale) const {
    ShapeData data;
    data.shape = internal::MakeCapsuleShape(_radius, _height, scale);
    return data;
}

}  // namespace platform
