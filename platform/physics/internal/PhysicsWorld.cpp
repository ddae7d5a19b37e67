#include "platform/physics/internal/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <LinearMath/btTransformUtil.h>

#include "platform/physics/Collider.h"
#include "platform/physics/QuadCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {

// Rays and sweeps longer than this are cut short: Bullet works in floats.
constexpr float kMaxQueryDistance = 10000.0f;

// Few colliders: one pass over a mask's candidates beats walking the broadphase tree; many: the
// tree wins.
constexpr size_t kLinearRayLimit = 200;

// How long a body must have been (nearly) still before its island sleeps. Bullet's 2 s kept a
// fallen brick wall in the solver for well over a second after it had visibly come to rest;
// 0.4 s is the delay PhysX gives its bodies.
constexpr float kSleepDelay = 0.4f;

// The contact solver stops iterating once a pass changes the impulses by less than this (the sum
// of their squared changes); by default Bullet runs all ten passes, also for contacts that settled
// after the first few.
constexpr float kSolverResidual = 1e-4f;

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

Vector3 Abs(Vector3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }

bool IsTriggerObject(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}
bool IsStaticObject(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT) != 0;
}
bool IsDynamicObject(const btCollisionObject* o) { return !o->isStaticOrKinematicObject(); }

// Which broadphase pairs Bullet tracks: dynamic bodies against everything (contacts), and trigger
// volumes against movers and bodies (entries). Static and kinematic scenery never pair up.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (IsDynamicObject(a) || IsDynamicObject(b)) return true;
        if (IsTriggerObject(a) || IsTriggerObject(b)) return !IsStaticObject(a) || !IsStaticObject(b);
        return false;
    }
};

// Nearest hit on the mask, never a trigger.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (proxy->m_collisionFilterGroup & m_collisionFilterMask) != 0 &&
               !IsTriggerObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
};

struct AllRay : btCollisionWorld::AllHitsRayResultCallback {
    AllRay(const btVector3& from, const btVector3& to) : AllHitsRayResultCallback(from, to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (proxy->m_collisionFilterGroup & m_collisionFilterMask) != 0 &&
               !IsTriggerObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
};

struct WorldSlot {
    Engine* engine = nullptr;
    std::weak_ptr<PhysicsWorld> world;
    PhysicsWorld* raw = nullptr;  // world's object while it lives; checked through `world`
};
WorldSlot& Slot() {
    static WorldSlot slot;
    return slot;
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
    _config = std::make_unique<btDefaultCollisionConfiguration>();
    _dispatcher = std::make_unique<internal::VolumeDispatcher>(_config.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _filter = std::make_unique<PairFilter>();
    _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(_filter.get());
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world =
        std::make_unique<internal::DynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(), _config.get());
    _world->setGravity(ToBt(_gravity));
    _world->SetSleepDelay(kSleepDelay);
    _world->getSolverInfo().m_leastSquaresResidualThreshold = kSolverResidual;
    // Scenery does not move by itself: its bounds are refreshed when its transform moves.
    _world->setForceUpdateAllAabbs(false);
    std::fill(std::begin(_layerMask), std::end(_layerMask), 0xFFFFFFFFu);
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders still registered (teardown without callbacks) just lose their Bullet objects.
    for (Collider* c : _colliders) {
        _world->removeCollisionObject(c->_object.get());
        c->_worldIndex = -1;
        c->_object.reset();
        c->_shape = {};
        c->_body = nullptr;
    }
    _colliders.clear();
}

PhysicsWorld& PhysicsWorld::Current() {
    Engine& engine = Engine::Get();
    WorldSlot& slot = Slot();
    // Every ray and move asks: an expiry check is cheaper than locking the weak pointer.
    if (slot.engine == &engine && !slot.world.expired()) return *slot.raw;
    auto world = std::make_shared<PhysicsWorld>();
    // The hook owns the world: it dies with the engine's hooks, after the scene has been torn down.
    engine.AddHook(FrameStage::PhysicsSimulation, [world] { world->Step(Time::fixedDeltaTime()); });
    slot.engine = &engine;
    slot.world = world;
    slot.raw = world.get();
    return *world;
}

PhysicsWorld* PhysicsWorld::Existing() {
    WorldSlot& slot = Slot();
    auto world = slot.world.lock();
    return world && slot.engine == Engine::Current() ? world.get() : nullptr;
}

void PhysicsWorld::Add(Collider& c) {
    if (c._worldIndex >= 0) return;
    c._world = weak_from_this();
    c._worldIndex = static_cast<int>(_colliders.size());
    _colliders.push_back(&c);
    _rayEntries.emplace_back();
    ++_rayGeneration;
    AddToBullet(c);
}

void PhysicsWorld::Remove(Collider& c) {
    if (c._worldIndex < 0) return;
    RemoveFromBullet(c);
    size_t index = static_cast<size_t>(c._worldIndex);
    _colliders[index] = _colliders.back();
    _colliders[index]->_worldIndex = static_cast<int>(index);
    _colliders.pop_back();
    _rayEntries[index] = _rayEntries.back();
    _rayEntries.pop_back();
    ++_rayGeneration;
    c._worldIndex = -1;
    // Its trigger contacts lapse at the next step unless it is back by then (placed and re-enabled
    // within one step does not count as a new entry).
}

void PhysicsWorld::Rebuild(Collider& c) {
    if (c._worldIndex < 0) return;
    RemoveFromBullet(c);
    AddToBullet(c);
}

void PhysicsWorld::AddToBullet(Collider& c) {
    const Transform& t = c.transform();
    Vector3 scale = Abs(t.LossyScale());
    c._shape = c.CreateShape(scale);
    c._shapeScale = scale;
    c._syncedVersion = t.Version();
    btCollisionShape* shape = c._shape.shape.get();

    Vector3 position;
    Quaternion rotation;
    c.ShapePose(position, rotation);
    btTransform pose(ToBt(rotation), ToBt(position));

    const int layer = c.gameObject().Layer() & 31;
    c._layer = c.gameObject().Layer();
    const int group = static_cast<int>(1u << layer);
    const int mask = static_cast<int>(_layerMask[layer]);

    RigidBody* rb = c.AttachedRigidbody();
    c._body = rb;
    if (rb) {
        bool kinematic = rb->_isKinematic;
        btScalar mass = kinematic ? 0.0f : std::max(rb->_mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        auto body = std::make_unique<btRigidBody>(info);
        int flags = body->getCollisionFlags();
        if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (c._isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body->setCollisionFlags(flags);
        if (!rb->_useGravity) {
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
        if (!kinematic) {
            body->setLinearVelocity(ToBt(rb->_linearVelocity));
            body->setAngularVelocity(ToBt(rb->_angularVelocity));
        }
        body->setUserPointer(&c);
        _world->addRigidBody(body.get(), group, mask);
        c._object = std::move(body);
    } else {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setWorldTransform(pose);
        int flags = c.IsMover() ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c._isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        object->setCollisionFlags(flags);
        // Movers stay awake so their trigger contacts are always evaluated; scenery sleeps.
        object->forceActivationState(c.IsMover() ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        object->setUserPointer(&c);
        _world->addCollisionObject(object.get(), group, mask);
        c._object = std::move(object);
    }
    _rayEntries[static_cast<size_t>(c._worldIndex)] = {group, c._isTrigger, c._object.get()};
    ++_rayGeneration;
}

void PhysicsWorld::RemoveFromBullet(Collider& c) {
    if (!c._object) return;
    if (auto* body = btRigidBody::upcast(c._object.get())) {
        if (c._body && !body->isStaticOrKinematicObject()) {
            c._body->_linearVelocity = FromBt(body->getLinearVelocity());
            c._body->_angularVelocity = FromBt(body->getAngularVelocity());
        }
        _world->removeRigidBody(body);
    } else {
        _world->removeCollisionObject(c._object.get());
    }
    c._object.reset();
    c._shape = {};
    c._body = nullptr;
    if (c._worldIndex >= 0) _rayEntries[static_cast<size_t>(c._worldIndex)] = {};
    ++_rayGeneration;
}

void PhysicsWorld::SyncCollider(Collider& c) {
    const Transform& t = c.transform();
    uint64_t version = t.Version();
    if (!c._object) return;
    if (c._layer != c.gameObject().Layer()) {
        Rebuild(c);
        return;
    }
    if (version == c._syncedVersion) return;
    Vector3 scale = Abs(t.LossyScale());
    if ((scale - c._shapeScale).sqrMagnitude() > 1e-12f) {
        Rebuild(c);
        return;
    }
    c._syncedVersion = version;
    Vector3 position;
    Quaternion rotation;
    c.ShapePose(position, rotation);
    btTransform pose(ToBt(rotation), ToBt(position));
    btCollisionObject* object = c._object.get();
    object->setWorldTransform(pose);
    if (auto* body = btRigidBody::upcast(object)) {
        body->setInterpolationWorldTransform(pose);
        if (!body->isStaticObject()) body->activate(true);
    }
    _world->updateSingleAabb(object);
}

void PhysicsWorld::SyncTransforms() {
    _syncedFrame = Time::frameCount();
    _syncedStep = _stepCount;
    // A rebuild may reorder nothing (it keeps the slot), so plain indexing is safe. Most colliders
    // did not move: that is told here, without a call.
    for (size_t i = 0; i < _colliders.size(); ++i) {
        Collider& c = *_colliders[i];
        const GameObject& go = c.gameObject();
        if (go.transform().Version() != c._syncedVersion || go.Layer() != c._layer) SyncCollider(c);
    }
}

void PhysicsWorld::SetGravity(Vector3 g) {
    _gravity = g;
    _world->setGravity(ToBt(g));
    for (Collider* c : _colliders)
        if (auto* body = btRigidBody::upcast(c->_object.get()); body && c->_body && c->_body->_useGravity) {
            body->setGravity(ToBt(g));
            body->activate(true);
        }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    uint32_t bitA = 1u << a, bitB = 1u << b;
    if (ignore) {
        _layerMask[a] &= ~bitB;
        _layerMask[b] &= ~bitA;
    } else {
        _layerMask[a] |= bitB;
        _layerMask[b] |= bitA;
    }
    // Proxies carry their masks: re-adding them is the simple way to refresh every pair.
    for (Collider* c : _colliders) Rebuild(*c);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (_layerMask[a] & (1u << b)) == 0;
}

RaycastHit PhysicsWorld::MakeHit(const btCollisionObject* object, const btVector3& point, const btVector3& normal,
                                 float distance) const {
    RaycastHit hit;
    hit.point = FromBt(point);
    hit.normal = FromBt(normal.fuzzyZero() ? normal : normal.normalized());
    hit.distance = distance;
    hit.collider = static_cast<Collider*>(object->getUserPointer());
    if (auto* quad = ComponentCast<const QuadCollider>(hit.collider)) {
        Vector3 local = FromBt(object->getWorldTransform().invXform(point));
        Vector3 s = hit.collider->_shapeScale;
        local = {s.x > 0 ? local.x / s.x : 0, s.y > 0 ? local.y / s.y : 0, 0};
        hit.textureCoord = quad->TextureCoordAt(local);
    }
    return hit;
}

namespace {

// A line from `from` along the unit `dir` for the length of `span`, set up as Bullet's broadphase
// walk tests it against a box: the direction's inverse (BT_LARGE_FLOAT where it is 0), its signs
// and the length along it.
struct BroadphaseLine {
    BroadphaseLine(const btVector3& origin, const btVector3& dir, const btVector3& span)
        : from(origin),
          inverse(dir[0] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[0],
                  dir[1] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[1],
                  dir[2] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[2]),
          signs{inverse[0] < 0, inverse[1] < 0, inverse[2] < 0},
          lambdaMax(dir.dot(span)) {}
    // Whether the line meets the box [min, max], as the walk decides it for a tree node.
    bool Meets(const btVector3& min, const btVector3& max) const {
        const btVector3 bounds[2] = {min, max};
        btScalar tmin = 1;
        return btRayAabb2(from, inverse, signs, bounds, tmin, 0, lambdaMax);
    }
    btVector3 from, inverse;
    unsigned int signs[3];
    btScalar lambdaMax;
};

// The bounds the broadphase keeps for a proxy (its tree leaf's box).
const btDbvtVolume& BroadphaseBounds(const btBroadphaseProxy& proxy) {
    return static_cast<const btDbvtProxy&>(proxy).leaf->volume;
}

// The exact ray test of a static box (slabs in the box's own frame), in place of Bullet's
// iterative convex cast, which costs several times as much for the same answer. False (nothing
// reported) when it does not apply: not a static box, a ray that starts inside it, or a steep one.
bool RayAgainstStaticBox(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                         btCollisionWorld::RayResultCallback& cb) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE || !IsStaticObject(&object)) return false;
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    const btTransform& pose = object.getWorldTransform();
    const btVector3 origin = pose.invXform(from);
    const btVector3 ray = pose.getBasis().transpose() * (to - from);
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis) inside = inside && std::abs(origin[axis]) <= half[axis];
    // Steep rays stay with Bullet's cast: runners stand where a ground ray hits, and the cast's
    // answer sits a hair above the face; races are decided by those last digits.
    if (std::abs((to - from).normalized().y()) > 0.9f) return false;
    btScalar enter = 0, leave = 1;
    int enterAxis = -1;
    btScalar enterSign = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (ray[axis] == 0) {
            if (std::abs(origin[axis]) > half[axis]) return true;  // parallel and outside: a miss
            continue;
        }
        btScalar t0 = (-half[axis] - origin[axis]) / ray[axis], t1 = (half[axis] - origin[axis]) / ray[axis];
        btScalar sign = -1;  // the face met first: the one facing the ray
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1;
        }
        if (t0 > enter) {
            enter = t0;
            enterAxis = axis;
            enterSign = sign;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return true;
    }
    if (enterAxis < 0 || enter >= cb.m_closestHitFraction) return true;
    btVector3 localNormal(0, 0, 0);
    localNormal[enterAxis] = enterSign;
    btCollisionWorld::LocalRayResult result(&object, nullptr, pose.getBasis() * localNormal, enter);
    cb.addSingleResult(result, true);
    return true;
}

}  // namespace

const std::vector<uint32_t>& PhysicsWorld::RayCandidates(uint32_t mask) const {
    auto it = std::find_if(_rayCandidates.begin(), _rayCandidates.end(),
                           [mask](const Candidates& c) { return c.mask == mask; });
    if (it == _rayCandidates.end()) it = _rayCandidates.insert(_rayCandidates.end(), Candidates{mask, 0, {}});
    if (it->generation != _rayGeneration) {
        it->generation = _rayGeneration;
        it->indices.clear();
        for (size_t i = 0; i < _rayEntries.size(); ++i) {
            const RayEntry& e = _rayEntries[i];
            if ((static_cast<uint32_t>(e.group) & mask) && !e.trigger && e.object)
                it->indices.push_back(static_cast<uint32_t>(i));
        }
    }
    return it->indices;
}

void PhysicsWorld::RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const {
    // The same leaf test and narrow phase as btCollisionWorld::rayTest, but with the layer mask
    // checked before any bounds: a level has few colliders and runners cast several rays per
    // step, and walking the tree (whose upper boxes span the whole level) cost more than the hits.
    btVector3 dir = to - from;
    dir.normalize();
    const BroadphaseLine line(from, dir, to - from);
    btTransform fromPose, toPose;
    fromPose.setIdentity();
    fromPose.setOrigin(from);
    toPose.setIdentity();
    toPose.setOrigin(to);
    // Most colliders are on layers the ray does not look at: they are left out before any test,
    // and so are triggers, which is all a ray's needsCollision would have asked.
    for (uint32_t index : RayCandidates(static_cast<uint32_t>(cb.m_collisionFilterMask))) {
        if (cb.m_closestHitFraction == 0) return;
        btCollisionObject* object = _rayEntries[index].object;
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!proxy) continue;
        const btDbvtVolume& bounds = BroadphaseBounds(*proxy);
        if (!line.Meets(bounds.Mins(), bounds.Maxs())) continue;
        if (RayAgainstStaticBox(from, to, *object, cb)) continue;
        btCollisionWorld::rayTestSingle(fromPose, toPose, object, object->getCollisionShape(),
                                        object->getWorldTransform(), cb);
    }
}

namespace {

// Passes on a sweep's hits that are closer than the closest so far, and notes a hit at exactly the
// same fraction: which of two such hits wins depends on the order the objects are tried in.
struct TieWatch : btCollisionWorld::ConvexResultCallback {
    explicit TieWatch(btCollisionWorld::ConvexResultCallback& cb) : target(cb) {}
    // Lets hits at the target's closest fraction through to addSingleResult.
    void Arm() { m_closestHitFraction = std::nextafter(target.m_closestHitFraction, btScalar(2)); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction < target.m_closestHitFraction) return target.addSingleResult(r, normalInWorldSpace);
        tie = tie || r.m_hitFraction == target.m_closestHitFraction;
        return target.m_closestHitFraction;
    }
    btCollisionWorld::ConvexResultCallback& target;
    bool tie = false;
};

}  // namespace

void PhysicsWorld::SweepTest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                             btCollisionWorld::ClosestConvexResultCallback& cb) const {
    // The objects Bullet's sweep would try are those whose broadphase bounds, grown by the shape's,
    // the sweep's line meets: the same test on each candidate in turn finds the same closest hit
    // without walking the tree, whose boxes span the level. Only the order differs, and it decides
    // nothing unless two hits tie, which is left to Bullet.
    if (_colliders.size() > kLinearRayLimit) {
        _world->convexSweepTest(&shape, from, to, cb);
        return;
    }
    btVector3 shapeMin, shapeMax;
    {
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(from, to, 1, linear, angular);
        btTransform rotation;
        rotation.setIdentity();
        rotation.setRotation(from.getRotation());
        shape.calculateTemporalAabb(rotation, btVector3(0, 0, 0), angular, 1, shapeMin, shapeMax);
    }
    const btVector3 sweep = to.getOrigin() - from.getOrigin();
    // As Bullet's sweep sets its line up: no direction for a sweep of no length.
    const BroadphaseLine line(from.getOrigin(), sweep.fuzzyZero() ? btVector3(0, 0, 0) : sweep.normalized(), sweep);
    TieWatch watch(cb);
    for (uint32_t index : RayCandidates(static_cast<uint32_t>(cb.m_collisionFilterMask))) {
        btCollisionObject* object = _rayEntries[index].object;
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!proxy || !cb.needsCollision(proxy)) continue;
        const btDbvtVolume& bounds = BroadphaseBounds(*proxy);
        if (!line.Meets(bounds.Mins() - shapeMax, bounds.Maxs() - shapeMin)) continue;
        watch.Arm();
        btCollisionWorld::objectQuerySingle(&shape, from, to, object, object->getCollisionShape(),
                                            object->getWorldTransform(), watch, 0);
        if (watch.tie) break;
    }
    if (!watch.tie) return;
    cb.m_closestHitFraction = 1;
    cb.m_hitCollisionObject = nullptr;
    _world->convexSweepTest(&shape, from, to, cb);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask) {
    Vector3 dir = direction.normalized();
    if (dir == Vector3::zero() || !(maxDistance > 0)) return std::nullopt;
    SyncIfStale();
    float length = std::min(maxDistance, kMaxQueryDistance);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    ClosestRay cb(from, to);
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = static_cast<int>(mask.value);
    if (_colliders.size() <= kLinearRayLimit)
        RayTest(from, to, cb);
    else
        _world->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    return MakeHit(cb.m_collisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * length);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask) {
    std::vector<RaycastHit> hits;
    Vector3 dir = direction.normalized();
    if (dir == Vector3::zero() || !(maxDistance > 0)) return hits;
    SyncIfStale();
    float length = std::min(maxDistance, kMaxQueryDistance);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    AllRay cb(from, to);
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = static_cast<int>(mask.value);
    _world->rayTest(from, to, cb);
    for (int i = 0; i < cb.m_collisionObjects.size(); ++i)
        hits.push_back(MakeHit(cb.m_collisionObjects[i], cb.m_hitPointWorld[i], cb.m_hitNormalWorld[i],
                               cb.m_hitFractions[i] * length));
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

void PhysicsWorld::Step(float dt) {
    SyncTransforms();
    _world->stepSimulation(dt, 0, dt);
    for (size_t i = 0; i < _colliders.size(); ++i) {
        Collider& c = *_colliders[i];
        auto* body = btRigidBody::upcast(c._object.get());
        if (!body || body->isStaticOrKinematicObject() || !body->isActive()) continue;
        const btTransform& pose = body->getWorldTransform();
        Quaternion rotation = FromBt(pose.getRotation());
        Transform& t = c.transform();
        Vector3 offset = rotation * Vector3::Scale(c._center, t.LossyScale());
        t.SetPositionAndRotation(FromBt(pose.getOrigin()) - offset, rotation);
        c._syncedVersion = t.Version();
    }
    DetectVolumes();
    ++_stepCount;
}

bool PhysicsWorld::Touching(const internal::VolumeDispatcher::VolumePair& v, const std::pair<uint64_t, uint64_t>& key) {
    using Contact = internal::VolumeDispatcher::Contact;
    switch (v.contact) {
        case Contact::Apart:
            return false;
        case Contact::Overlapping:
            return true;
        case Contact::Unchanged:
            return std::binary_search(_touching.begin(), _touching.end(), key);
        case Contact::Manifold:
            break;
    }
    if (!v.pair->m_algorithm) return false;
    _manifolds.resize(0);
    v.pair->m_algorithm->getAllContactManifolds(_manifolds);
    for (int m = 0; m < _manifolds.size(); ++m)
        for (int p = 0; p < _manifolds[m]->getNumContacts(); ++p)
            if (_manifolds[m]->getContactPoint(p).getDistance() < 0) return true;
    return false;
}

std::pair<Collider*, Collider*> PhysicsWorld::TriggerFirst(const btBroadphasePair& pair) {
    auto* a = static_cast<Collider*>(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getUserPointer());
    auto* b = static_cast<Collider*>(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getUserPointer());
    // The trigger goes first; two triggers are ordered by id.
    if (!a->_isTrigger || (b->_isTrigger && b->_id < a->_id)) std::swap(a, b);
    return {a, b};
}

void PhysicsWorld::DetectVolumes() {
    struct Entry {
        Ref<Collider> trigger, other;
    };
    std::vector<Entry> entries;
    _scratchPairs.clear();
    for (const auto& v : _dispatcher->VolumePairs()) {
        auto [trigger, other] = TriggerFirst(*v.pair);
        const std::pair<uint64_t, uint64_t> key{trigger->_id, other->_id};
        if (!Touching(v, key)) continue;
        _scratchPairs.push_back(key);
        if (!std::binary_search(_touching.begin(), _touching.end(), key))
            entries.push_back({Ref<Collider>(trigger), Ref<Collider>(other)});
    }
    std::sort(_scratchPairs.begin(), _scratchPairs.end());
    _touching.swap(_scratchPairs);

    auto notify = [](Collider& self, const Ref<Collider>& other) {
        std::vector<Ref<Component>> components;
        for (auto& c : self.gameObject().Components()) components.emplace_back(c.get());
        for (auto& c : components)
            if (c && other) c->OnVolumeEntered(*other);
    };
    for (auto& e : entries) {
        // A handler may have switched off or destroyed either side meanwhile.
        if (!e.trigger || !e.other || !e.trigger->IsInWorld() || !e.other->IsInWorld()) continue;
        notify(*e.trigger, e.other);
        if (!e.trigger || !e.other || !e.other->IsInWorld()) continue;
        notify(*e.other, e.trigger);
    }
}

}  // namespace platform
