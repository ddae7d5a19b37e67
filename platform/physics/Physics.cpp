/*
 * Forwards each call to the world that PhysicsWorld::Current() returns, and holds no state of its
 * own. Current() creates the world and its step hook when the engine has none yet, so even a
 * getter here can bring a world into being.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/internal/PhysicsWorld.h"

namespace platform {

std::optional<RaycastHit> Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask) {
    return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, mask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask) {
    // On a miss `hit` keeps whatever the caller had in it.
    auto result = PhysicsWorld::Current().Raycast(origin, direction, maxDistance, mask);
    if (!result) return false;
    hit = *result;
    return true;
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask) {
    return PhysicsWorld::Current().Raycast(ray.origin, ray.direction, maxDistance, mask);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask) {
    return PhysicsWorld::Current().RaycastAll(origin, direction, maxDistance, mask);
}

Vector3 Physics::gravity() { return PhysicsWorld::Current().Gravity(); }

void Physics::SetGravity(Vector3 gravity) { PhysicsWorld::Current().SetGravity(gravity); }

// Layers outside 0..31 are ignored; a valid call rebuilds every registered collider, even if
// nothing changed.
void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    PhysicsWorld::Current().IgnoreLayerCollision(layerA, layerB, ignore);
}

// A layer outside 0..31 reports false.
bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    return PhysicsWorld::Current().GetIgnoreLayerCollision(layerA, layerB);
}

void Physics::SyncTransforms() { PhysicsWorld::Current().SyncTransforms(); }

}  // namespace platform
