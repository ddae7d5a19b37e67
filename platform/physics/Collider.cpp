/*
 * Ties a collider's place in the physics world to its activation: activating adds it, deactivating
 * or destruction removes it, and changes in between rebuild or resync it. The world is held weakly
 * and checked together with the index, so these updates do nothing when the collider is not
 * registered or the world is gone. Poses are derived from the object's transform.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/physics/RigidBody.h"
#include "platform/physics/internal/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {
uint64_t NextColliderId() {
    static uint64_t counter = 0;
    return ++counter;
}
}  // namespace

Collider::Collider() : _id(NextColliderId()) {}

Collider::~Collider() {
    // OnDeactivated normally took it out already; this covers teardown paths without callbacks.
    if (auto world = _world.lock(); world && _worldIndex >= 0) world->Remove(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (_isTrigger == trigger) return;
    _isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(Vector3 center) {
    _center = center;
    if (auto world = _world.lock(); world && _worldIndex >= 0) {
        // A new centre leaves the transform unchanged, so the remembered version is dropped before
        // syncing.
        _syncedVersion = 0;
        SyncNow();
    }
}

RigidBody* Collider::AttachedRigidbody() const {
    if (IsMover()) return nullptr;
    auto* rb = gameObject().GetComponent<RigidBody>();
    // With several colliders on one object, only the one the body names gets it.
    return rb && rb->_live && rb->BodyCollider() == this ? rb : nullptr;
}

void Collider::OnActivated() { PhysicsWorld::Current().Add(*this); }

void Collider::OnDeactivated() {
    if (auto world = _world.lock(); world && _worldIndex >= 0) world->Remove(*this);
}

void Collider::ShapeChanged() {
    if (auto world = _world.lock(); world && _worldIndex >= 0) world->Rebuild(*this);
}

void Collider::SyncNow() {
    if (auto world = _world.lock(); world && _worldIndex >= 0) world->SyncCollider(*this);
}

void Collider::ShapePose(Vector3& position, Quaternion& rotation) const {
    const Transform& t = transform();
    position = t.TransformPoint(_center);
    // Only the orientation is fixed; the centre above still follows the object's rotation.
    rotation = KeepsUpright() ? Quaternion::identity() : t.Rotation();
}

}  // namespace platform
