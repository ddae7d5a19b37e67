/*
 * Runs rigid bodies through the engine and compares where they end up with simple ballistics.
 * Bodies are switched between kinematic and dynamic, given an impulse, freed from gravity or let
 * through a layer, then stepped in 0.02 s frames. Results are read from the object's transform,
 * and in the first test also by ray.
 */
#include "PhysicsFixture.h"

namespace platform::testing {

using RigidBodyTest = PhysicsTest;

TEST_F(RigidBodyTest, AKinematicBrickMadeDynamicFliesAndFalls) {
    Box("Ground", {0, -0.5f, 0}, {100, 1, 100}, "Ground");
    GameObject& wall = GameObject::Create("BrickWall");
    wall.transform().SetPosition({0, 0, 10});
    auto& brick = Box("Brick", {0, 2, 10}, {0.5f, 0.25f, 0.25f}, "Brick");
    brick.gameObject().SetParent(&wall.transform());
    auto& rb = brick.gameObject().AddComponent<RigidBody>();
    rb.SetIsKinematic(true);
    rb.SetUseGravity(false);

    engine.RunFor(1.0f, 0.02f);
    EXPECT_NEAR(brick.transform().Position().y, 2.0f, 1e-5f);

    rb.SetUseGravity(true);
    rb.SetIsKinematic(false);
    rb.AddImpulse({2, 5, 3});  // mass 1: velocity (2, 5, 3)
    Step();
    Vector3 p = brick.transform().Position();
    // One step of 0.02 s at (2, 5, 3) moves about (0.04, 0.1, 0.06), less a little height for
    // gravity; the limits lie just below that.
    EXPECT_GT(p.y, 2.05f);
    EXPECT_GT(p.x, 0.03f);
    EXPECT_GT(p.z, 10.05f);

    float highest = p.y;
    // Three seconds, well over the flight of about 1.3 s, so the brick has landed by the end.
    for (int i = 0; i < 150; ++i) {
        Step();
        highest = std::max(highest, brick.transform().Position().y);
    }
    // Up to about 2 + 5^2 / (2 g), then down onto the ground.
    EXPECT_NEAR(highest, 2.0f + 25.0f / (2 * 9.81f), 0.15f);
    p = brick.transform().Position();
    EXPECT_LT(p.y, 0.5f);
    EXPECT_GT(p.y, 0.0f);
    EXPECT_GT(p.x, 2.0f);
    // The ray casts see it where it landed.
    auto hit = Physics::Raycast({p.x, 5, p.z}, {0, -1, 0}, 10.0f, LayerMask::GetMask({"Brick"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &brick);

    // Removed after a delay, it leaves the world with its object.
    GameObject::Destroy(&brick.gameObject(), 0.5f);
    // Runs past the 0.5 s delay, so the removal has happened before the ray is cast.
    engine.RunFor(0.6f, 0.02f);
    EXPECT_FALSE(Physics::Raycast({p.x, 5, p.z}, {0, -1, 0}, 10.0f, LayerMask::GetMask({"Brick"})));
}

TEST_F(RigidBodyTest, GravityCanBeSwitchedOffPerBodyAndChangedForTheWorld) {
    auto& floating = Box("Floating", {0, 5, 0}, {1, 1, 1});
    auto& rb = floating.gameObject().AddComponent<RigidBody>();
    rb.SetUseGravity(false);
    engine.RunFor(0.5f, 0.02f);
    EXPECT_NEAR(floating.transform().Position().y, 5.0f, 1e-5f);

    rb.SetUseGravity(true);
    Physics::SetGravity({0, 0, 9.81f});
    EXPECT_EQ(Physics::gravity(), Vector3(0, 0, 9.81f));
    engine.RunFor(0.5f, 0.02f);
    EXPECT_NEAR(floating.transform().Position().y, 5.0f, 1e-4f);
    // Half a second under 9.81 along z gives about 0.5 * 9.81 * 0.25 = 1.2.
    EXPECT_GT(floating.transform().Position().z, 1.0f);
}

TEST_F(RigidBodyTest, ADynamicBodyRestsOnTheGroundAndIgnoredLayersPassThrough) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, "Ground");
    auto& resting = Box("Resting", {0, 1, 0}, {1, 1, 1});
    resting.gameObject().AddComponent<RigidBody>();
    auto& ghost = Box("Ghost", {3, 1, 0}, {1, 1, 1}, "Brick");
    ghost.gameObject().AddComponent<RigidBody>();
    Physics::IgnoreLayerCollision(Layers::NameToLayer("Brick"), Layers::NameToLayer("Ground"));
    // Asked with the layers swapped: the ignored pair has no order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layers::NameToLayer("Ground"), Layers::NameToLayer("Brick")));

    engine.RunFor(1.5f, 0.02f);
    EXPECT_NEAR(resting.transform().Position().y, 0.5f, 0.05f);
    // The ghost starts above the same ground, which reaches x = 10, so only the ignored layer pair
    // lets it fall through.
    EXPECT_LT(ghost.transform().Position().y, -2.0f);
}

}  // namespace platform::testing
