/*
 * Keeps a body's settings and passes them to Bullet by having its collider rebuilt, since the
 * Bullet object belongs to the collider. While a dynamic Bullet body exists it holds the true
 * velocity; the fields here carry that velocity across rebuilds and stand in when there is no
 * body.
 */
#include "platform/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/Collider.h"
#include "platform/physics/internal/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {
btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

// Component order decides. Colliders that cannot be dynamic, such as QuadCollider, are passed over
// even when this body is kinematic.
Collider* RigidBody::BodyCollider() const {
    for (auto& c : gameObject().Components())
        if (auto* collider = ComponentCast<Collider>(c.get());
            collider && collider->Enabled() && !collider->IsMover() && collider->CanBeDynamic())
            return collider;
    return nullptr;
}

btRigidBody* RigidBody::Body() const {
    Collider* c = BodyCollider();
    // The collider's current object may have been built without this body, and then there is
    // nothing to drive.
    if (!c || c->_body != this) return nullptr;
    return btRigidBody::upcast(c->_object.get());
}

void RigidBody::Rebuild() {
    if (Collider* c = BodyCollider()) c->ShapeChanged();
}

void RigidBody::SetMass(float mass) {
    if (_mass == mass) return;
    _mass = mass;
    Rebuild();
}

void RigidBody::SetUseGravity(bool use) {
    if (_useGravity == use) return;
    _useGravity = use;
    Rebuild();
}

void RigidBody::SetIsKinematic(bool kinematic) {
    if (_isKinematic == kinematic) return;
    if (auto* body = Body(); body && kinematic && !body->isStaticOrKinematicObject()) {
        // A body frozen by becoming kinematic keeps no momentum.
        body->setLinearVelocity(btVector3(0, 0, 0));
        // The body must be zeroed as well as the fields: RemoveFromBullet copies a dynamic body's
        // velocities back into them during a rebuild.
        body->setAngularVelocity(btVector3(0, 0, 0));
    }
    _isKinematic = kinematic;
    if (kinematic) _linearVelocity = _angularVelocity = Vector3::zero();
    Rebuild();
}

Vector3 RigidBody::Velocity() const {
    auto* body = Body();
    return body ? FromBt(body->getLinearVelocity()) : _linearVelocity;
}

void RigidBody::SetVelocity(Vector3 velocity) {
    if (_isKinematic) return;
    // Stored even without a Bullet body, so that the next one built starts with it.
    _linearVelocity = velocity;
    if (auto* body = Body()) {
        body->setLinearVelocity(ToBt(velocity));
        body->activate(true);
    }
}

Vector3 RigidBody::AngularVelocity() const {
    auto* body = Body();
    return body ? FromBt(body->getAngularVelocity()) : _angularVelocity;
}

void RigidBody::AddImpulse(Vector3 impulse) {
    if (_isKinematic) return;
    if (auto* body = Body()) {
        body->applyCentralImpulse(ToBt(impulse));
        body->activate(true);
    } else if (_mass > 0) {
        // Without a body the impulse goes into the stored velocity: 6 along an axis at mass 2 adds
        // 3.
        _linearVelocity += impulse / _mass;
    }
}

// Without a body the force is dropped, as there is no step to turn it into velocity.
void RigidBody::AddForce(Vector3 force) {
    if (_isKinematic) return;
    if (auto* body = Body()) {
        body->applyCentralForce(ToBt(force));
        body->activate(true);
    }
}

void RigidBody::OnActivated() {
    _live = true;
    Rebuild();
}

void RigidBody::OnDeactivated() {
    // Read before the rebuild, while Body() can still find the object.
    if (auto* body = Body(); body && !body->isStaticOrKinematicObject()) {
        _linearVelocity = FromBt(body->getLinearVelocity());
        _angularVelocity = FromBt(body->getAngularVelocity());
    }
    _live = false;
    Rebuild();
}

}  // namespace platform
