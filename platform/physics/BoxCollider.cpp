/*
 * Builds Bullet's box from the scaled size and requests a rebuild when the size is set.
 */
#include "platform/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

namespace platform {

void BoxCollider::SetSize(Vector3 size) {
    _size = size;
    ShapeChanged();
}

Collider::ShapeData BoxCollider::CreateShape(Vector3 scale) const {
    Vector3 half = Vector3::Scale(_size, scale) * 0.5f;
    ShapeData data;
    // Bullet takes half extents: size 2 at scale -3 gives -3, made 3 here.
    data.shape = std::make_unique<btBoxShape>(btVector3(std::abs(half.x), std::abs(half.y), std::abs(half.z)));
    return data;
}

}  // namespace platform
