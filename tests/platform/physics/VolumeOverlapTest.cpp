#include <gtest/gtest.h>

#include <memory>
#include <random>

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <btBulletCollisionCommon.h>

#include "platform/physics/internal/VolumeOverlap.h"

namespace platform::testing {

namespace {

using internal::VolumeOverlap;

// Bullet's own verdict on a pair, from the contacts its narrow phase makes for them: GJK for a
// capsule and a box (as in a contact query), the box–box detector for two boxes.
struct Bullets {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    bool Touching(btCollisionObject& a, btCollisionObject& b) {
        struct Deepest : btCollisionWorld::ContactResultCallback {
            bool touching = false;
            btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                touching = touching || p.getDistance() < 0;
                return 0;
            }
        } result;
        world.contactPairTest(&a, &b, result);
        return result.touching;
    }

    static bool BoxesTouching(const btCollisionObject& a, const btCollisionObject& b) {
        struct Deepest : btDiscreteCollisionDetectorInterface::Result {
            bool touching = false;
            void setShapeIdentifiersA(int, int) override {}
            void setShapeIdentifiersB(int, int) override {}
            void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
                touching = touching || depth < 0;
            }
        } result;
        btBoxBoxDetector detector(static_cast<const btBoxShape*>(a.getCollisionShape()),
                                  static_cast<const btBoxShape*>(b.getCollisionShape()));
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_transformA = a.getWorldTransform();
        input.m_transformB = b.getWorldTransform();
        detector.getClosestPoints(input, result, nullptr);
        return result.touching;
    }
};

btCollisionObject Object(btCollisionShape& shape, btVector3 at, btQuaternion rotation) {
    btCollisionObject o;
    o.setCollisionShape(&shape);
    o.setWorldTransform(btTransform(rotation, at));
    return o;
}

btQuaternion RandomRotation(std::mt19937& rng) {
    std::normal_distribution<float> n;
    btQuaternion q(n(rng), n(rng), n(rng), n(rng));
    return q.normalized();
}

}  // namespace

TEST(VolumeOverlap, ACapsuleMeetsABoxWithRoundedCornersAsBulletSeesIt) {
    // A unit box (half extents 1, margin 0.04) and an upright capsule of radius 0.5 whose core
    // segment spans y in [c - 0.5, c + 0.5].
    btBoxShape box({1, 1, 1});
    btCapsuleShape capsule(0.5f, 1.0f);
    btCollisionObject boxObject = Object(box, {0, 0, 0}, btQuaternion::getIdentity());
    struct Case {
        btVector3 at;
        bool overlaps;
    } cases[] = {
        {{1.49f, 0, 0}, true},                                         // beside a face
        {{1.51f, 0, 0}, false},         {{0, 2.0f - 0.01f, 0}, true},  // above the top: the segment's end
        {{0, 2.0f + 0.01f, 0}, false},  {{1.33f, 1.83f, 0}, true},     // by an edge
        {{1.347f, 1.847f, 0}, false},    // ... within reach of a sharp edge, clear of the rounded one
        {{1.26f, 1.76f, 1.26f}, true},   // by a corner
        {{1.28f, 1.78f, 1.28f}, false},  // ... within reach of a sharp corner, clear of the rounded one
        {{0.2f, 0.3f, -0.1f}, true},     // inside
    };
    for (const Case& c : cases) {
        btCollisionObject capsuleObject = Object(capsule, c.at, btQuaternion::getIdentity());
        EXPECT_EQ(VolumeOverlap(capsuleObject, boxObject), c.overlaps)
            << c.at.x() << " " << c.at.y() << " " << c.at.z();
        EXPECT_EQ(VolumeOverlap(boxObject, capsuleObject), c.overlaps);
    }
}

// Random poses around a rotated box, against Bullet's own contacts for the same pair; poses within
// a millimetre of touching are left out, where either answer is right.
TEST(VolumeOverlap, AgreesWithBulletsContactsForCapsulesAndBoxes) {
    Bullets bullet;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.2f, 1.5f);
    int overlaps = 0, misses = 0;
    for (int i = 0; i < 400; ++i) {
        btBoxShape box({size(rng), size(rng), size(rng)});
        btCollisionObject boxObject = Object(box, {unit(rng), unit(rng), unit(rng)}, RandomRotation(rng));
        const btVector3 at(2 * unit(rng), 2 * unit(rng), 2 * unit(rng));
        const btQuaternion rotation = RandomRotation(rng);
        const float radius = 0.3f + 0.2f * unit(rng), height = size(rng);
        auto verdict = [&](float grow) {
            btCapsuleShape capsule(radius + grow, height);
            btCollisionObject capsuleObject = Object(capsule, at, rotation);
            return VolumeOverlap(capsuleObject, boxObject);
        };
        const bool overlap = verdict(0);
        if (verdict(-1e-3f) != overlap || verdict(1e-3f) != overlap) continue;
        btCapsuleShape capsule(radius, height);
        btCollisionObject capsuleObject = Object(capsule, at, rotation);
        ASSERT_EQ(overlap, bullet.Touching(capsuleObject, boxObject)) << "case " << i;
        (overlap ? overlaps : misses)++;
    }
    EXPECT_GT(overlaps, 50);
    EXPECT_GT(misses, 50);
}

TEST(VolumeOverlap, AgreesWithBulletsContactsForTwoBoxes) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.2f, 1.5f);
    int overlaps = 0, misses = 0;
    for (int i = 0; i < 400; ++i) {
        btBoxShape a({size(rng), size(rng), size(rng)});
        btCollisionObject aObject = Object(a, {0, 0, 0}, RandomRotation(rng));
        const btVector3 half(size(rng), size(rng), size(rng));
        const btVector3 at(2.5f * unit(rng), 2.5f * unit(rng), 2.5f * unit(rng));
        const btQuaternion rotation = RandomRotation(rng);
        auto verdict = [&](float grow) {
            btBoxShape b(half + btVector3(grow, grow, grow));
            btCollisionObject bObject = Object(b, at, rotation);
            return VolumeOverlap(aObject, bObject);
        };
        const bool overlap = verdict(0);
        if (verdict(-1e-3f) != overlap || verdict(1e-3f) != overlap) continue;
        btBoxShape b(half);
        btCollisionObject bObject = Object(b, at, rotation);
        ASSERT_EQ(overlap, Bullets::BoxesTouching(aObject, bObject)) << "case " << i;
        (overlap ? overlaps : misses)++;
    }
    EXPECT_GT(overlaps, 50);
    EXPECT_GT(misses, 50);
}

}  // namespace platform::testing
