#include "PhysicsFixture.h"

#include <random>

#include "platform/physics/internal/PhysicsWorld.h"

namespace platform::testing {

namespace {

struct Sweep {
    btScalar fraction;
    const btCollisionObject* object;
    btVector3 normal;
};

// Bullet's closest hit, triggers left out as our sweep leaves them.
struct Closest : btCollisionWorld::ClosestConvexResultCallback {
    using ClosestConvexResultCallback::ClosestConvexResultCallback;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o->hasContactResponse() && ClosestConvexResultCallback::needsCollision(proxy);
    }
};

// Our sweep and Bullet's, for the same capsule and path.
class SweepTest : public PhysicsTest {
protected:
    btCapsuleShape capsule{0.4f, 1.0f};

    Sweep Ours(btVector3 from, btVector3 to) {
        Closest cb(from, to);
        PhysicsWorld::Current().SyncTransforms();
        PhysicsWorld::Current().SweepTest(capsule, Pose(from), Pose(to), cb);
        return {cb.m_closestHitFraction, cb.m_hitCollisionObject, cb.m_hitNormalWorld};
    }
    Sweep Bullets(btVector3 from, btVector3 to) {
        Closest cb(from, to);
        PhysicsWorld::Current().Bullet().convexSweepTest(&capsule, Pose(from), Pose(to), cb);
        return {cb.m_closestHitFraction, cb.m_hitCollisionObject, cb.m_hitNormalWorld};
    }
    static btTransform Pose(btVector3 at) { return btTransform(btQuaternion::getIdentity(), at); }
};

void ExpectSame(const Sweep& ours, const Sweep& bullets, int i) {
    EXPECT_EQ(ours.fraction, bullets.fraction) << "sweep " << i;
    EXPECT_EQ(ours.object, bullets.object) << "sweep " << i;
    if (ours.object && ours.object == bullets.object) {
        EXPECT_TRUE(ours.normal == bullets.normal) << "sweep " << i;
    }
}

}  // namespace

TEST_F(SweepTest, FindsTheSameClosestHitAsBulletsSweep) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.5f, 3);
    for (int i = 0; i < 30; ++i)
        Box("Block", {8 * unit(rng), 2 * unit(rng), 8 * unit(rng)}, {size(rng), size(rng), size(rng)}, "Default",
            {90 * unit(rng), 90 * unit(rng), 0});
    // A trigger on the way is never hit.
    Box("Volume", {0, 0, 0}, {4, 4, 4}).SetIsTrigger(true);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        btVector3 from(9 * unit(rng), 3 * unit(rng), 9 * unit(rng)), to(9 * unit(rng), 3 * unit(rng), 9 * unit(rng));
        Sweep ours = Ours(from, to);
        ExpectSame(ours, Bullets(from, to), i);
        hits += ours.object != nullptr;
    }
    EXPECT_GT(hits, 100);
}

TEST_F(SweepTest, TwoHitsAtTheSameFractionGoTheWayBulletsGo) {
    // Two boxes in the same place are hit at exactly the same fraction; which one is reported
    // depends on the order they are tried in.
    BoxCollider& a = Box("A", {0, 0, 0}, {2, 1, 2});
    BoxCollider& b = Box("B", {0, 0, 0}, {2, 1, 2});
    Sweep ours = Ours({0, 3, 0}, {0, -3, 0});
    ASSERT_TRUE(ours.object == a.BulletObject() || ours.object == b.BulletObject());
    ExpectSame(ours, Bullets({0, 3, 0}, {0, -3, 0}), 0);
}

}  // namespace platform::testing
