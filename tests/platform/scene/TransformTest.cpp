/*
 * Checks how transforms compose through a parent chain: world against local poses, reparenting,
 * sibling order, version numbers and inverse matrices. Each test puts an Engine in scope before
 * creating objects, then works through the references that Create returns. The simpler tests
 * compare against poses worked out by hand. The last two loop over moves or turns and vary which
 * values are read in between, since a cached pose can go stale only in certain orders of reads and
 * writes.
 */
#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {
// Compares each component within 1e-4, because poses that pass through rotations pick up float
// rounding and would fail an exact comparison.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

TEST(Transform, WorldPoseComposesThroughParents) {
    Engine engine;
    GameObject& parent = GameObject::Create("p");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject& child = GameObject::Create("c", &parent.transform());
    // The parent's 90 degree yaw turns local +z into world +x, so one unit ahead of the child's
    // parent lands at 10 + 1 = 11 on x.
    child.transform().SetLocalPosition({0, 0, 1});
    ExpectNear(child.transform().Position(), {11, 0, 0});
    ExpectNear(child.transform().Forward(), {1, 0, 0});
    // SetPosition takes world coordinates. Less the parent's (10, 0, 0) that leaves (0, 5, 0), and
    // a yaw does not change y.
    child.transform().SetPosition({10, 5, 0});
    ExpectNear(child.transform().LocalPosition(), {0, 5, 0});
}

TEST(Transform, ReparentKeepsWorldPoseAndSiblingOrderIsEditable) {
    Engine engine;
    GameObject& a = GameObject::Create("a");
    a.transform().SetPosition({1, 2, 3});
    GameObject& b = GameObject::Create("b");
    b.transform().SetPosition({5, 0, 0});
    // SetParent keeps the world pose and recomputes the local one: x becomes 1 - 5 = -4.
    a.SetParent(&b.transform());
    ExpectNear(a.transform().Position(), {1, 2, 3});
    ExpectNear(a.transform().LocalPosition(), {-4, 2, 3});
    GameObject& c = GameObject::Create("c", &b.transform());
    // c joined b after a did, so moving it to index 0 pushes a from 0 to 1.
    c.transform().SetSiblingIndex(0);
    EXPECT_EQ(b.transform().GetChild(0), &c.transform());
    EXPECT_EQ(a.transform().GetSiblingIndex(), 1);
    EXPECT_EQ(b.transform().Find("c"), &c.transform());
}

TEST(Transform, VersionChangesWhenAnAncestorMoves) {
    Engine engine;
    GameObject& p = GameObject::Create("p");
    GameObject& c = GameObject::Create("c", &p.transform());
    uint64_t before = c.transform().Version();
    p.transform().SetPosition({0, 1, 0});
    EXPECT_NE(c.transform().Version(), before);
}

// Marking stops at transforms already dirty; every move must still reach whoever reads a
// version or a world pose, however reads and moves interleave.
TEST(Transform, EveryAncestorMoveReachesDescendantsThroughInterleavedReads) {
    Engine engine;
    GameObject& root = GameObject::Create("root");
    GameObject& mid = GameObject::Create("mid", &root.transform());
    GameObject& leaf = GameObject::Create("leaf", &mid.transform());
    GameObject& side = GameObject::Create("side", &root.transform());
    leaf.transform().SetLocalPosition({0, 0, 1});
    // Each later version is compared with the last one seen, so a move that fails to reach the
    // leaf shows up at that very step.
    uint64_t seen = leaf.transform().Version();
    for (int i = 1; i <= 4; ++i) {
        root.transform().SetPosition({float(i), 0, 0});
        // On even passes side is read between the two moves, so root's new pose has been asked for
        // while mid and leaf have not been read since it moved.
        if (i % 2 == 0) ExpectNear(side.transform().Position(), {float(i), 0, 0});  // a sibling settles
        mid.transform().SetLocalPosition({0, float(i), 0});
        uint64_t now = leaf.transform().Version();
        EXPECT_NE(now, seen) << "move " << i;
        seen = now;
        // Nothing is rotated here, so the offsets simply add: (i, 0, 0) + (0, i, 0) + (0, 0, 1).
        ExpectNear(leaf.transform().Position(), {float(i), float(i), 1});
        EXPECT_EQ(leaf.transform().Version(), seen);  // reading again is no change
    }
    // Read the middle only, then move the root twice: the leaf's version still moves.
    ExpectNear(mid.transform().Position(), {4, 4, 0});
    // The second move comes with no read after the first, so it meets descendants that are still
    // marked from before.
    root.transform().SetPosition({7, 0, 0});
    root.transform().SetPosition({8, 0, 0});
    EXPECT_NE(leaf.transform().Version(), seen);
    ExpectNear(leaf.transform().Position(), {8, 4, 1});
}

// World rotations and inverse matrices are kept between reads; a turn of any ancestor must reach
// them whether the matrices, the rotations or both were read since the last turn.
TEST(Transform, WorldRotationAndInverseFollowEveryAncestorTurnThroughInterleavedReads) {
    Engine engine;
    Transform& root = GameObject::Create("root").transform();
    Transform& mid = GameObject::Create("mid", &root).transform();
    Transform& leaf = GameObject::Create("leaf", &mid).transform();
    mid.SetLocalPosition({0, 1, 0});
    leaf.SetLocalPosition({0, 0, 2});
    leaf.SetLocalRotation(Quaternion::Euler(0, 0, 30));
    // Turns 3 and 6 go to mid, the others to root. Turns 1 and 5 read only matrices, 2 and 6 only
    // rotations, and 3, 4, 7 and 8 read both.
    for (int i = 1; i <= 8; ++i) {
        (i % 3 == 0 ? mid : root).SetLocalRotation(Quaternion::Euler(10.0f * i, 7.0f * i, 0));
        if (i % 4 != 1) {  // rotations only: the matrices stay unread
            // The comparison below is exact, so the expected value must multiply from root to leaf
            // and normalize after each product; another grouping could differ in the last bits.
            const Quaternion expected =
                ((root.LocalRotation() * mid.LocalRotation()).normalized() * leaf.LocalRotation()).normalized();
            const Quaternion world = leaf.Rotation();
            EXPECT_TRUE(world.x == expected.x && world.y == expected.y && world.z == expected.z &&
                        world.w == expected.w)
                << "turn " << i << ": " << world << " for " << expected;
        }
        if (i % 4 != 2) {  // matrices only
            const Vector3 point{1, 2, 3};
            // A round trip returns the point only if the matrix and its inverse belong to the same
            // turn.
            ExpectNear(leaf.InverseTransformPoint(leaf.TransformPoint(point)), point);
            // The leaf's origin seen from mid is its local position (0, 0, 2), however the
            // ancestors are turned.
            ExpectNear(mid.InverseTransformPoint(leaf.TransformPoint({})), leaf.LocalPosition());
        }
    }
}
