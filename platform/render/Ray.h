#pragma once

// The physics layer owns the ray type when it is built; the camera only needs origin and direction.
#if __has_include("platform/physics/Ray.h")
#include "platform/physics/Ray.h"
#else
#include "platform/math/Vector.h"

namespace platform {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace platform
#endif
