#pragma once

#include <algorithm>
#include <cmath>
#include <memory>

#include <btBulletCollisionCommon.h>

#include "platform/math/Vector.h"

namespace platform::internal {

// An upright capsule of full `height` (caps included) and `radius`, scaled like its object: the
// radius by the larger horizontal scale, the height by the vertical one. Bullet's own height is
// the cylinder between the caps.
inline std::unique_ptr<btCapsuleShape> MakeCapsuleShape(float radius, float height, Vector3 scale) {
    float r = std::abs(radius) * std::max(scale.x, scale.z);
    float h = std::abs(height) * scale.y;
    return std::make_unique<btCapsuleShape>(r, std::max(h - 2.0f * r, 0.0f));
}

}  // namespace platform::internal
