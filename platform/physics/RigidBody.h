#pragma once

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class btRigidBody;

namespace platform {

class Collider;

// Moves the (first) collider on its object as a Bullet body. Dynamic bodies are simulated and write
// their pose back to the transform after each physics step; kinematic ones follow the transform.
class RigidBody : public Component {
public:
    float Mass() const { return _mass; }
    void SetMass(float mass);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    // Switching at run time takes effect at once (a kinematic brick made dynamic can be pushed).
    bool IsKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool kinematic);

    Vector3 Velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 AngularVelocity() const;
    // An instantaneous change of momentum at the centre of mass; ignored while kinematic.
    void AddImpulse(Vector3 impulse);
    // A force for the next physics step; ignored while kinematic.
    void AddForce(Vector3 force);

    // The collider this body moves: the first enabled non-mover collider on the object.
    Collider* BodyCollider() const;

    void OnActivated() override;
    void OnDeactivated() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    btRigidBody* Body() const;
    void Rebuild();

    float _mass = 1.0f;
    bool _useGravity = true;
    bool _isKinematic = false;
    bool _live = false;                         // between OnActivated and OnDeactivated
    Vector3 _linearVelocity, _angularVelocity;  // kept while the Bullet body is rebuilt or absent
};

}  // namespace platform
