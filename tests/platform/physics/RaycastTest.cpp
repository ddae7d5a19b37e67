/*
 * Casts rays at small scenes with known geometry and compares collider, distance, normal and
 * texture coordinate with values worked out by hand. The first tests cover which colliders a ray
 * may see: nearest first, within range, on a masked layer, enabled, active and not a trigger.
 * Others change objects between casts, with a step or an explicit sync where a layer or transform
 * has to reach the physics world. The last test runs the same rays through Bullet's own ray test
 * and holds both answers against the box's exact geometry.
 */
#include "PhysicsFixture.h"

#include <cmath>
#include <vector>

#include "platform/physics/internal/PhysicsWorld.h"

namespace platform::testing {

using RaycastTest = PhysicsTest;

TEST_F(RaycastTest, ReturnsTheNearestOfSeveralHits) {
    Box("Far", {0, 0, 10}, {2, 2, 1});
    auto& nearBox = Box("Near", {0, 0, 5}, {2, 2, 1});
    Box("Behind", {0, 0, -5}, {2, 2, 1});

    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &nearBox);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f);
    // The box behind the origin is left out, and the rest come sorted by distance: 4.5, then 10 -
    // 0.5 = 9.5.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, &nearBox);
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-3f);
}

TEST_F(RaycastTest, HonoursMaxDistanceAndLayerMask) {
    Box("Ground", {0, 0, 5}, {2, 2, 1}, "Ground");
    auto& wall = Box("Wall", {0, 0, 10}, {2, 2, 1}, "Wall");

    // The ground box begins at z = 4.5, just past the 4.0 limit.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f));
    // The ground box is nearer but not in the mask, so the ray must pass through it to the wall.
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, LayerMask::GetMask({"Wall", "ClimbWall"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &wall);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, LayerMask::GetMask({"Paintable"})));

    // A layer changed at run time is seen from the next step on.
    wall.gameObject().SetLayer(Layers::NameToLayer("Paintable"));
    Step();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, LayerMask::GetMask({"Wall"})));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, LayerMask::GetMask({"Paintable"})));
}

TEST_F(RaycastTest, ReportsTheFaceNormalOfARotatedBox) {
    const Vector3 euler{0, 30, 20};
    Box("Rotated", {0, 0, 0}, {2, 2, 2}, "Default", euler);
    Quaternion q = Quaternion::Euler(euler);
    const Vector3 faces[] = {Vector3::right(), Vector3::left(),    Vector3::up(),
                             Vector3::down(),  Vector3::forward(), Vector3::back()};
    for (Vector3 local : faces) {
        Vector3 n = q * local;
        // Starts 5 from the centre along the turned face normal. Half the edge is 1, so the ray
        // meets the face head-on after 4.
        Vector3 origin = n * 5.0f;
        auto hit = Physics::Raycast(origin, -n, 10.0f);
        ASSERT_TRUE(hit) << local;
        EXPECT_NEAR(Vector3::Dot(hit->normal, n), 1.0f, 1e-3f) << local;
        EXPECT_NEAR(hit->distance, 4.0f, 1e-2f) << local;
    }
}

TEST_F(RaycastTest, IgnoresDisabledCollidersInactiveObjectsAndTriggers) {
    auto& nearBox = Box("Near", {0, 0, 5}, {2, 2, 1});
    auto& farBox = Box("Far", {0, 0, 10}, {2, 2, 1});
    // Nearest of the three at z = 2, so any cast that counted triggers would report it first.
    auto& trigger = Box("Trigger", {0, 0, 2}, {2, 2, 1});
    trigger.SetIsTrigger(true);

    nearBox.SetEnabled(false);
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &farBox);

    farBox.gameObject().SetActive(false);
    // Only the trigger is still in the ray's path, and it must not count.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f));

    nearBox.SetEnabled(true);
    hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &nearBox);
}

TEST_F(RaycastTest, LayerTriggerAndNewCollidersAreSeenByTheNextRay) {
    const LayerMask wall = LayerMask::GetMask({"Wall"}), ground = LayerMask::GetMask({"Ground"});
    auto& box = Box("Box", {0, 0, 5}, {2, 2, 1}, "Wall");
    auto cast = [](LayerMask mask) { return Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, mask); };
    ASSERT_TRUE(cast(wall));
    EXPECT_FALSE(cast(ground));

    box.gameObject().SetLayer(Layers::NameToLayer("Ground"));
    Physics::SyncTransforms();
    EXPECT_FALSE(cast(wall));
    ASSERT_TRUE(cast(ground));

    // Unlike the layer change above, the trigger flag is followed by no sync or step: the very
    // next ray has to see it, in both directions.
    box.SetIsTrigger(true);
    EXPECT_FALSE(cast(ground));
    box.SetIsTrigger(false);
    EXPECT_TRUE(cast(ground));

    // Also cast at without a sync, so a new collider must be in the world as soon as it is set up.
    auto& nearer = Box("Nearer", {0, 0, 3}, {2, 2, 1}, "Ground");
    auto hit = cast(ground);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &nearer);
}

// The origin is the centre of the surrounding box, whose far face at z = 2 lies on the ray but
// must not be reported.
TEST_F(RaycastTest, ARayStartingInsideABoxSeesOnlyWhatLiesBeyond) {
    Box("Around", {0, 0, 0}, {4, 4, 4});
    auto& beyond = Box("Beyond", {0, 0, 10}, {2, 2, 1});

    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &beyond);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
}

TEST_F(RaycastTest, QuadHitsReportTheTextureCoordinate) {
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.SetLayer(Layers::NameToLayer("Paintable"));
    canvas.transform().SetPosition({1, 2, 3});
    canvas.transform().SetLocalScale({2, 1, 1});
    auto& quad = canvas.AddComponent<QuadCollider>();
    quad.SetSize({2, 4});  // 4 x 4 world units after scale

    // A quarter across from the left edge, three quarters up.
    auto hit = Physics::Raycast({1 - 1, 2 + 1, 0}, {0, 0, 1}, 10.0f, LayerMask::GetMask({"Paintable"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &quad);
    EXPECT_NEAR(hit->distance, 3.0f, 1e-3f);
    // The quad is 4 wide around x = 1, from -1 to 3, and 4 high around y = 2, from 0 to 4. The hit
    // at (0, 3) gives u = (0 + 1) / 4 = 0.25 and v = 3 / 4 = 0.75.
    EXPECT_NEAR(hit->textureCoord.x, 0.25f, 1e-3f);
    EXPECT_NEAR(hit->textureCoord.y, 0.75f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    // Outside the quad: no hit.
    EXPECT_FALSE(Physics::Raycast({3.5f, 2, 0}, {0, 0, 1}, 10.0f));
}

TEST_F(RaycastTest, CollidersFollowMovedRotatedAndReparentedObjects) {
    auto& box = Box("Box", {0, 0, 5}, {2, 2, 1});
    auto down = [](float x) { return Physics::Raycast({x, 0, 0}, {0, 0, 1}, 100.0f); };

    box.transform().SetPosition({10, 0, 5});
    // The move reaches the world with the next step, or at once on request.
    Step();
    EXPECT_FALSE(down(0));
    ASSERT_TRUE(down(10));

    box.transform().SetPosition({20, 0, 5});
    Physics::SyncTransforms();
    ASSERT_TRUE(down(20));

    GameObject& parent = GameObject::Create("Parent");
    parent.transform().SetPosition({-30, 0, 0});
    // With false the local position is kept, so the box jumps in the world by the parent's offset
    // instead of staying where it was.
    box.gameObject().SetParent(&parent.transform(), false);  // local (20, 0, 5) -> world (-10, 0, 5)
    Step();
    auto hit = down(-10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);

    parent.transform().SetLocalScale({1, 1, 3});  // centre (-10, 0, 15), z in [13.5, 16.5]
    Step();
    hit = down(-10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 13.5f, 1e-2f);

    parent.transform().SetEulerAngles({0, 90, 0});  // +Z turns into +X: the box centre is at (-15, 0, -20)
    Step();
    hit = Physics::Raycast({-15, 0, -40}, {0, 0, 1}, 100.0f);
    ASSERT_TRUE(hit);
    // The turn lays the box's x size of 2 along world z, so its near face is 1 before the centre,
    // at -21.
    EXPECT_NEAR(hit->point.z, -20.0f - 1.0f, 1e-2f);
}

// Rays against static boxes take an exact slab test instead of Bullet's convex cast (which can be
// centimetres short at slanted angles). Over a table of rays (crossing, slanted, parallel, from
// inside, missing, cut short) a hit must lie on the box's face with that face's normal, just
// outside before it and inside after it, and hits and misses must agree with Bullet.
TEST_F(RaycastTest, StaticBoxRaysHitTheExactFaceAndAgreeWithBullet) {
    const Vector3 center{1, 0.5f, 2}, size{3, 1.5f, 2}, euler{10, 35, 0};
    auto& turned = Box("Turned", center, size, "Default", euler);
    Box("Level", {-4, 0, 0}, {1, 4, 6});
    Step();
    const Quaternion q = Quaternion::Euler(euler);
    // Undoes the box's position and rotation, so that faces lie at plus or minus half the size on
    // each axis.
    auto local = [&](Vector3 p) { return Quaternion::Inverse(q) * (p - center); };
    auto inside = [&](Vector3 p) {
        Vector3 l = local(p);
        return std::abs(l.x) < size.x / 2 && std::abs(l.y) < size.y / 2 && std::abs(l.z) < size.z / 2;
    };
    btCollisionWorld& world = PhysicsWorld::Current().Bullet();
    struct Ray {
        Vector3 origin, direction;
        float distance;
    };
    std::vector<Ray> rays = {
        {{-10, 0.5f, 2}, {1, 0, 0}, 30},    {{10, 0.6f, 2.2f}, {-1, 0, 0.1f}, 30}, {{1, 0.5f, -10}, {0, 0, 1}, 30},
        {{1, 0.5f, 2}, {1, 0, 0}, 10},      {{-10, 5, 0}, {1, 0, 0}, 30},          {{-10, 0, 0}, {1, 0, 0}, 5},
        {{-4, 0, -10}, {0, 0, 1}, 30},      {{-3.5f, 0, -10}, {0, 0, 1}, 30},      {{-6, 1, 4}, {1, -0.2f, -0.3f}, 30},
        {{5, 0.5f, 8}, {-0.6f, 0, -1}, 20}, {{-10, 1.9f, 0}, {1, 0, 0}, 30},       {{-10, 0.5f, 2}, {1, 0.05f, 0}, 3},
    };
    // Sixteen rays from a circle of radius 8 around the turned box, each aimed almost at its
    // centre: they start 0.1 below it and climb about 0.08 on the way.
    for (float a = 0; a < 360; a += 22.5f) {
        float r = a * Mathf::Deg2Rad;
        rays.push_back(
            {center + Vector3{8 * std::cos(r), -0.1f, 8 * std::sin(r)}, {-std::cos(r), 0.01f, -std::sin(r)}, 12});
    }
    int turnedHits = 0;
    for (const Ray& ray : rays) {
        auto hit = Physics::Raycast(ray.origin, ray.direction, ray.distance);
        Vector3 dir = ray.direction.normalized();
        btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
        // The direction is normalized first, so Bullet's hit fraction times the ray's distance is
        // a length in world units.
        btVector3 to = from + btVector3(dir.x, dir.y, dir.z) * ray.distance;
        btCollisionWorld::ClosestRayResultCallback bullet(from, to);
        world.rayTest(from, to, bullet);
        ASSERT_EQ(hit.has_value(), bullet.hasHit()) << ray.origin << " " << ray.direction;
        if (!hit) continue;
        EXPECT_EQ(hit->collider, static_cast<Collider*>(bullet.m_collisionObject->getUserPointer())) << ray.origin;
        // A loose tolerance, since Bullet's own distance is the inexact one here; the tight checks
        // below use the box's geometry instead.
        EXPECT_NEAR(hit->distance, bullet.m_closestHitFraction * ray.distance, 0.05f) << ray.origin;
        // The face checks need a ray that enters the turned box from outside, as the local frame
        // is that box's alone.
        if (hit->collider != &turned || inside(ray.origin)) continue;
        ++turnedHits;
        EXPECT_FALSE(inside(ray.origin + dir * (hit->distance - 1e-3f))) << ray.origin << " " << ray.direction;
        EXPECT_TRUE(inside(ray.origin + dir * (hit->distance + 1e-3f))) << ray.origin << " " << ray.direction;
        Vector3 n = Quaternion::Inverse(q) * hit->normal, l = local(hit->point);
        // In the box's frame a face normal has one component of size 1 and two zeros. A slanted
        // unit normal sums to more: (0.6, 0.8, 0) gives 1.4.
        EXPECT_NEAR(std::abs(n.x) + std::abs(n.y) + std::abs(n.z), 1.0f, 1e-4f) << ray.origin;  // a face's
        // The hit point must lie on the face the normal names: for n = (1, 0, 0), l.x must be 3 /
        // 2 = 1.5.
        EXPECT_NEAR(Vector3::Dot(n, l),
                    std::abs(n.x) * size.x / 2 + std::abs(n.y) * size.y / 2 + std::abs(n.z) * size.z / 2, 1e-3f)
            << ray.origin;
    }
    // Rays that miss, meet the other box first or start inside skip the face checks, so this makes
    // sure enough of them ran.
    EXPECT_GE(turnedHits, 16);
}

}  // namespace platform::testing
