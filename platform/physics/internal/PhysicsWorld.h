#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/math/Math.h"
#include "platform/physics/Physics.h"
#include "platform/physics/internal/DynamicsWorld.h"
#include "platform/physics/internal/VolumeDispatcher.h"
#include "platform/time/Time.h"

namespace platform {

class Engine;
class Collider;

// The Bullet world of one Engine. It lives inside the engine's physics hook, so it goes when the
// engine goes; Current() builds a fresh one for a new engine.
class PhysicsWorld : public std::enable_shared_from_this<PhysicsWorld> {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the current engine, created on first use (throws without an engine).
    static PhysicsWorld& Current();
    // The world of the current engine if one was made.
    static PhysicsWorld* Existing();

    btDiscreteDynamicsWorld& Bullet() { return *_world; }

    void Add(Collider& c);
    void Remove(Collider& c);
    // Rebuilds the Bullet object of a collider in the world (shape, body kind or flags changed),
    // keeping its trigger contacts.
    void Rebuild(Collider& c);

    // Writes moved transforms into Bullet.
    void SyncTransforms();
    // Writes one collider's transform into Bullet if it moved.
    void SyncCollider(Collider& c);
    // Syncs once per physics step or frame; cheap when already done.
    void SyncIfStale() {
        if (_syncedFrame != Time::frameCount() || _syncedStep != _stepCount) SyncTransforms();
    }

    std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask);
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask);
    // The closest hit of `shape` swept from `from` to `to`, as Bullet's convexSweepTest reports it;
    // triggers are never hit.
    void SweepTest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                   btCollisionWorld::ClosestConvexResultCallback& cb) const;

    Vector3 Gravity() const { return _gravity; }
    void SetGravity(Vector3 g);
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    // Layers a collider on `layer` collides with.
    uint32_t CollisionMask(int layer) const { return _layerMask[static_cast<size_t>(layer & 31)]; }

    size_t ColliderCount() const { return _colliders.size(); }
    uint64_t StepCount() const { return _stepCount; }
    // Steps that ran Bullet's island building and solver (some dynamic body was awake).
    uint64_t SolvedStepCount() const { return _world->SolvedSteps(); }

    // One fixed step: sync, simulate, write dynamic bodies back, report trigger entries.
    void Step(float dt);

private:
    void AddToBullet(Collider& c);
    void RemoveFromBullet(Collider& c);
    void DetectVolumes();
    // Whether a trigger pair of the last collision pass overlaps; `key` is its (trigger, other) ids.
    bool Touching(const internal::VolumeDispatcher::VolumePair& v, const std::pair<uint64_t, uint64_t>& key);
    // A trigger pair's colliders, the trigger first.
    static std::pair<Collider*, Collider*> TriggerFirst(const btBroadphasePair& pair);
    // Bullet's ray test over the non-trigger colliders on the callback's mask, without walking the
    // broadphase tree (the callback's needsCollision is not asked).
    void RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const;
    RaycastHit MakeHit(const btCollisionObject* object, const btVector3& point, const btVector3& normal,
                       float distance) const;

    std::unique_ptr<btDefaultCollisionConfiguration> _config;
    std::unique_ptr<internal::VolumeDispatcher> _dispatcher;
    std::unique_ptr<btDbvtBroadphase> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btOverlapFilterCallback> _filter;
    std::unique_ptr<internal::DynamicsWorld> _world;
    std::vector<Collider*> _colliders;
    // What a ray needs to pass over a collider, next to each other and in the order of _colliders:
    // most colliders are skipped on their layer alone.
    struct RayEntry {
        int group = 0;
        bool trigger = false;
        btCollisionObject* object = nullptr;
    };
    std::vector<RayEntry> _rayEntries;
    // Indices into _rayEntries of the non-trigger colliders on a mask's layers, in order; rays use
    // a handful of masks, and the table changes only when colliders come, go or are rebuilt.
    struct Candidates {
        uint32_t mask = 0;
        uint64_t generation = 0;
        std::vector<uint32_t> indices;
    };
    const std::vector<uint32_t>& RayCandidates(uint32_t mask) const;
    mutable std::vector<Candidates> _rayCandidates;
    // Bumped whenever _rayEntries changes.
    uint64_t _rayGeneration = 1;
    std::vector<std::pair<uint64_t, uint64_t>> _touching;  // sorted ids of (trigger, other) pairs in contact
    std::vector<std::pair<uint64_t, uint64_t>> _scratchPairs;
    btManifoldArray _manifolds;
    Vector3 _gravity{0, -9.81f, 0};
    uint32_t _layerMask[32];
    uint64_t _stepCount = 0;
    uint64_t _syncedFrame = ~0ull;
    uint64_t _syncedStep = ~0ull;
    int _changing = 0;
};

}  // namespace platform
