#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"

namespace platform {

// The built-in meshes, sized like the usual engine primitives: a unit box, a sphere of diameter 1,
// a capsule and a cylinder of height 2 and diameter 1 (both along Y), and a unit quad in the XY
// plane whose visible side faces -Z.
enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Quad };

constexpr int kPrimitiveTypeCount = 5;

std::string_view PrimitiveTypeName(PrimitiveType type);
std::optional<PrimitiveType> PrimitiveTypeFromName(std::string_view name);

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

// Triangles wound counter-clockwise as seen from the side the normal points to.
struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    Vector3 boundsMin, boundsMax;
};

namespace Primitives {
// Built once per process and shared.
const Mesh& Get(PrimitiveType type);
}  // namespace Primitives

}  // namespace platform
