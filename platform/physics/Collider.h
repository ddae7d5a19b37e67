#pragma once

#include <cstdint>
#include <memory>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class btCollisionShape;
class btCollisionObject;
class btStridingMeshInterface;

namespace platform {

class PhysicsWorld;
class RigidBody;

// Base of every collider: a shape that follows its object's transform (world scale included). It
// takes part in ray casts, sweeps and trigger volumes only while it is enabled and its object is
// active in hierarchy.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    // A trigger volume reports entries through OnVolumeEntered and never blocks or is hit by rays.
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    // Offset of the shape in the object's local space.
    Vector3 Center() const { return _center; }
    void SetCenter(Vector3 center);
    // The RigidBody on the same object that moves this collider, if any.
    RigidBody* AttachedRigidbody() const;
    // Whether the collider is in the physics world now.
    bool IsInWorld() const { return _worldIndex >= 0; }

    void OnActivated() override;
    void OnDeactivated() override;

    // Bullet's view of this collider (null while it is not in the world); for the physics layer
    // and benchmarks.
    btCollisionObject* BulletObject() const { return _object.get(); }

protected:
    struct ShapeData {
        std::unique_ptr<btStridingMeshInterface> mesh;  // triangle data a mesh shape points into (outlives it)
        std::unique_ptr<btCollisionShape> shape;
    };
    // The shape for the given world scale, centred on the collider's centre.
    virtual ShapeData CreateShape(Vector3 scale) const = 0;
    // Whether the shape may move as a dynamic body (concave meshes may not).
    virtual bool CanBeDynamic() const { return true; }
    // Character movers keep their capsule upright whatever the object's rotation.
    virtual bool KeepsUpright() const { return false; }
    virtual bool IsMover() const { return false; }
    // Call when a shape parameter changed: the shape is rebuilt in place.
    void ShapeChanged();
    // Writes the object's current pose into Bullet now.
    void SyncNow();
    // World pose of the shape's centre.
    void ShapePose(Vector3& position, Quaternion& rotation) const;

private:
    friend class PhysicsWorld;
    friend class RigidBody;

    uint64_t _id;
    bool _isTrigger = false;
    Vector3 _center;
    std::weak_ptr<PhysicsWorld> _world;
    int _worldIndex = -1;
    ShapeData _shape;
    std::unique_ptr<btCollisionObject> _object;
    RigidBody* _body = nullptr;  // the rigid body the Bullet object was built for
    Vector3 _shapeScale;
    int _layer = 0;  // the layer the Bullet object was filed under
    uint64_t _syncedVersion = 0;
};

}  // namespace platform
