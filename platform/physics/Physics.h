#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "platform/math/Math.h"
#include "platform/math/Ray.h"
#include "platform/scene/Layers.h"

namespace platform {

class Collider;

// Where a ray met a collider.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;      // unit surface normal at the point, facing the ray
    float distance = 0;  // from the ray origin
    Collider* collider = nullptr;
    Vector2 textureCoord;  // 0..1 across a QuadCollider; zero for other shapes
};

// Queries and settings of the current engine's physics world. Moved transforms reach the world once
// per physics step and frame; call SyncTransforms() to see a move made since then.
class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The nearest non-trigger collider on `mask` along the ray within maxDistance. A collider the
    // ray starts inside is not hit.
    static std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                                             LayerMask mask = LayerMask::All());
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        LayerMask mask = LayerMask::All());
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = Infinity,
                                             LayerMask mask = LayerMask::All());
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                                              LayerMask mask = LayerMask::All());

    // Gravity of the current engine's world; (0, -9.81, 0) for a fresh engine.
    static Vector3 gravity();
    static void SetGravity(Vector3 gravity);
    // Layers set to ignore each other neither collide nor block movers nor meet in trigger volumes.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // Writes every moved transform into the physics world now.
    static void SyncTransforms();
};

}  // namespace platform
