#include "PhysicsFixture.h"

namespace platform::testing {

// Flat ground with its top at y = 0.
class CharacterMoverTest : public PhysicsTest {
protected:
    void SetUp() override { Box("Ground", {0, -0.5f, 0}, {40, 1, 40}, "Ground"); }
};

TEST_F(CharacterMoverTest, MovingIntoAWallStopsAtTheWall) {
    Box("Wall", {3, 1, 0}, {1, 4, 10}, "Wall");  // face at x = 2.5
    auto& mover = Mover({0, 0.01f, 0});

    CollisionFlags flags = mover.Move({5, 0, 0});
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
    float x = mover.transform().Position().x;
    EXPECT_LT(x, 2.0f);
    EXPECT_GT(x, 2.0f - 2 * mover.SkinWidth() - 1e-3f);
    // Pushing on does not get it through.
    for (int i = 0; i < 10; ++i) mover.Move({0.5f, 0, 0});
    EXPECT_LT(mover.transform().Position().x, 2.0f);
}

TEST_F(CharacterMoverTest, MovingDiagonallyAlongAWallKeepsTheParallelPart) {
    Box("Wall", {3, 1, 0}, {1, 4, 40}, "Wall");
    auto& mover = Mover({1.9f, 0.01f, 0});

    mover.Move({1, 0, 1});
    Vector3 p = mover.transform().Position();
    EXPECT_LT(p.x, 2.0f);
    EXPECT_NEAR(p.z, 1.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.01f, 1e-4f);
}

TEST_F(CharacterMoverTest, MovingAcrossFlatGroundNeitherSinksNorJitters) {
    auto& mover = Mover({0, 0.01f, 0});
    for (int i = 0; i < 50; ++i) {
        mover.Move({0.2f, 0, 0.1f});
        ASSERT_NEAR(mover.transform().Position().y, 0.01f, 1e-5f) << i;
    }
    EXPECT_NEAR(mover.transform().Position().x, 10.0f, 1e-3f);
    // Pressed down it rests on the ground at the skin width, stable from step to step.
    mover.Move({0, -1, 0});
    float rest = mover.transform().Position().y;
    EXPECT_TRUE(mover.IsGrounded());
    EXPECT_GE(rest, 0.0f);
    EXPECT_LT(rest, 0.05f);
    for (int i = 0; i < 20; ++i) {
        mover.Move({0.1f, -0.1f, 0});
        ASSERT_NEAR(mover.transform().Position().y, rest, 1e-4f) << i;
        ASSERT_TRUE(mover.IsGrounded());
    }
}

TEST_F(CharacterMoverTest, SteppingOffALedgeIsAllowed) {
    Box("Ledge", {0, 1, 0}, {4, 2, 4}, "Ground");  // top at y = 2, edge at x = 2
    auto& mover = Mover({0, 2.01f, 0});
    mover.Move({3, 0, 0});
    EXPECT_NEAR(mover.transform().Position().x, 3.0f, 1e-3f);
    mover.Move({0, -5, 0});
    EXPECT_LT(mover.transform().Position().y, 0.05f);
    EXPECT_TRUE(mover.IsGrounded());
}

TEST_F(CharacterMoverTest, PassesThroughTriggersButNotOtherRunners) {
    auto& gate = Box("Gate", {2, 1, 0}, {0.5f, 2, 4}, "Trigger");
    gate.SetIsTrigger(true);
    auto& mover = Mover({0, 0.01f, 0});
    mover.Move({4, 0, 0});
    EXPECT_NEAR(mover.transform().Position().x, 4.0f, 1e-3f);

    Mover({6, 0.01f, 0});
    mover.Move({4, 0, 0});
    EXPECT_LT(mover.transform().Position().x, 5.0f);
}

TEST_F(CharacterMoverTest, SwitchedOffItDoesNotMoveAndCanBePlacedInsideColliders) {
    auto& mover = Mover({0, 0.01f, 0});
    mover.SetEnabled(false);
    EXPECT_EQ(mover.Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(mover.transform().Position().x, 0.0f);
    // Placed half into the ground (as a swimmer is) and switched on, it still moves forward.
    mover.transform().SetPosition({0, -1.0f, 0});
    mover.SetEnabled(true);
    mover.Move({0, 0, 0.5f});
    EXPECT_NEAR(mover.transform().Position().z, 0.5f, 1e-3f);
    EXPECT_NEAR(mover.transform().Position().y, -1.0f, 1e-3f);
    // No other ray sees a switched-off mover.
    mover.SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0.5f, -5}, {0, 0, 1}, 10.0f, LayerMask::GetMask({"Character"})));
}

}  // namespace platform::testing
