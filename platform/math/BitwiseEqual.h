#pragma once

#include <bit>
#include <cstdint>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform {

// Whether two values hold the same bits (+0 and -0 differ): a value cached under such a key is
// exactly what recomputing it would give.
inline bool BitwiseEqual(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
inline bool BitwiseEqual(Vector3 a, Vector3 b) {
    return BitwiseEqual(a.x, b.x) && BitwiseEqual(a.y, b.y) && BitwiseEqual(a.z, b.z);
}
inline bool BitwiseEqual(Quaternion a, Quaternion b) {
    return BitwiseEqual(a.x, b.x) && BitwiseEqual(a.y, b.y) && BitwiseEqual(a.z, b.z) && BitwiseEqual(a.w, b.w);
}

}  // namespace platform
