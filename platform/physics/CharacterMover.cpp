/*
 * Moves a capsule through the Bullet world by repeated sweeps. Move syncs the Bullet object with
 * the transform, then sweeps up to three times, each pass stopping at the closest opposing surface
 * and turning the leftover motion along it. SweepCallback decides which contacts count, and the
 * accumulated shift is finally written to the transform and synced back. The flags gathered on the
 * way stay readable until the next Move.
 */
#include "platform/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "platform/physics/internal/CapsuleShape.h"

#include "platform/physics/internal/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Hits that oppose the motion; triggers, the mover itself and touching contacts that the motion
// leaves or runs along are skipped, so resting on the ground never holds a sideways move back.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self, btVector3 dir, int mask)
        : ClosestConvexResultCallback(from, to), _self(self), _dir(dir) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = mask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != _self && (proxy->m_collisionFilterGroup & m_collisionFilterMask) != 0 &&
               !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // The normal may arrive in the object's own space; the test against the world direction
        // needs it rotated first.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.fuzzyZero()) return m_closestHitFraction;
        n.normalize();
        // Returning the current fraction leaves the search as it was. Walking along x over a floor
        // with normal y gives dot 0, skipped; falling onto it gives -1, kept.
        if (n.dot(_dir) > -1e-3f) return m_closestHitFraction;
        btScalar fraction = ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        m_hitNormalWorld = n;
        return fraction;
    }
    const btCollisionObject* _self;
    btVector3 _dir;
};

}  // namespace

CharacterMover::CharacterMover() = default;

void CharacterMover::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CharacterMover::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}

Collider::ShapeData CharacterMover::CreateShape(Vector3 scale) const {
    ShapeData data;
    data.shape = internal::MakeCapsuleShape(_radius, _height, scale);
    return data;
}

CollisionFlags CharacterMover::Move(Vector3 displacement) {
    // Reset before the early return, so a disabled mover, or one given no displacement, reports
    // not being grounded.
    _flags = CollisionFlags::None;
    if (!IsActiveAndEnabled() || !IsInWorld()) return _flags;
    PhysicsWorld& world = PhysicsWorld::Current();
    SyncNow();
    btCollisionObject* self = BulletObject();
    auto* capsule = static_cast<btConvexShape*>(self->getCollisionShape());
    const int mask = static_cast<int>(world.CollisionMask(gameObject().Layer()));

    const btVector3 start = self->getWorldTransform().getOrigin();
    btVector3 position = start;
    btVector3 remaining = ToBt(displacement);
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    for (int iteration = 0; iteration < 3; ++iteration) {
        btScalar length = remaining.length();
        if (length < 1e-6f) break;
        btVector3 dir = remaining / length;
        from.setOrigin(position);
        to.setOrigin(position + remaining);
        SweepCallback cb(from.getOrigin(), to.getOrigin(), self, dir, mask);
        world.SweepTest(*capsule, from, to, cb);
        if (!cb.hasHit()) {
            position += remaining;
            break;
        }
        btVector3 n = cb.m_hitNormalWorld;
        // Stop short so that the gap along the normal is the skin width.
        btScalar approach = std::max(-n.dot(dir), btScalar(1e-3f));
        // With length 1, fraction 0.5 and skin 0.02, a head-on hit travels 0.48; at approach 0.5
        // it backs off 0.04 along the path, still 0.02 along the normal. The lower clamp prevents
        // a backward step when already inside the skin.
        btScalar travel = std::clamp(cb.m_closestHitFraction * length - _skinWidth / approach, btScalar(0), length);
        position += dir * travel;
        // A normal with y above 0.7 means a slope of up to about 45 degrees.
        if (n.y() > 0.7f)
            _flags = _flags | CollisionFlags::Below;
        else if (n.y() < -0.7f)
            _flags = _flags | CollisionFlags::Above;
        else
            _flags = _flags | CollisionFlags::Sides;
        // Slide: keep what runs along the surface.
        remaining -= dir * travel;
        // On a floor with normal (0,1,0), a remainder of (0.5,-0.5,0) becomes (0.5,0,0).
        remaining -= n * remaining.dot(n);
    }
    btVector3 moved = position - start;
    if (!moved.fuzzyZero()) {
        Transform& t = transform();
        // Added as a shift because Bullet's origin is the shape centre, which the collider's
        // centre offset can separate from the transform's position.
        t.SetPosition(t.Position() + FromBt(moved));
        SyncNow();
    }
    return _flags;
}

}  // namespace platform
