#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {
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
    child.transform().SetLocalPosition({0, 0, 1});
    ExpectNear(child.transform().Position(), {11, 0, 0});
    ExpectNear(child.transform().Forward(), {1, 0, 0});
    child.transform().SetPosition({10, 5, 0});
    ExpectNear(child.transform().LocalPosition(), {0, 5, 0});
}

TEST(Transform, ReparentKeepsWorldPoseAndSiblingOrderIsEditable) {
    Engine engine;
    GameObject& a = GameObject::Create("a");
    a.transform().SetPosition({1, 2, 3});
    GameObject& b = GameObject::Create("b");
    b.transform().SetPosition({5, 0, 0});
    a.SetParent(&b.transform());
    ExpectNear(a.transform().Position(), {1, 2, 3});
    ExpectNear(a.transform().LocalPosition(), {-4, 2, 3});
    GameObject& c = GameObject::Create("c", &b.transform());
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
