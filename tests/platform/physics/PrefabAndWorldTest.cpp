/*
 * Builds physics objects from prefab JSON and checks them both by their component values and by
 * their behaviour in rays and trigger entries. A misspelt field must stop the build with an error
 * naming file and field. The last test runs two engines one after the other to show that colliders
 * and gravity do not carry over. Component types are registered before a prefab is instantiated,
 * since the JSON refers to them by name.
 */
#include "PhysicsFixture.h"

#include <nlohmann/json.hpp>

#include "platform/physics/PhysicsComponents.h"
#include "platform/scene/Prefab.h"

namespace platform::testing {

TEST(PhysicsPrefab, CollidersMoversAndBodiesComeFromJson) {
    Engine engine;
    RegisterPhysicsComponents();
    auto json = nlohmann::json::parse(R"({
      "name": "Section", "children": [
        {"name": "Wall", "layer": "Wall", "position": [3, 1, 0],
         "components": [{"type": "BoxCollider", "size": [1, 2, 10]}]},
        {"name": "Gate", "tag": "Swim", "layer": "Trigger", "position": [0, 1, 5],
         "components": [{"type": "BoxCollider", "size": [6, 2, 0.5], "isTrigger": true}]},
        {"name": "Canvas", "layer": "Paintable", "position": [0, 5, 0],
         "components": [{"type": "QuadCollider", "size": [2, 2], "enabled": false}]},
        {"name": "Ball", "position": [-3, 1, 0],
         "components": [{"type": "SphereCollider", "radius": 0.25, "center": [0, 0.5, 0]},
                        {"type": "CapsuleCollider", "radius": 0.2, "height": 1},
                        {"type": "RigidBody", "mass": 2, "useGravity": false, "isKinematic": true}]},
        {"name": "Runner", "layer": "Character",
         "components": [{"type": "CharacterMover", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}]}
      ]})");
    Prefab prefab(json, "Section.json");
    GameObject& root = prefab.Instantiate();

    // The wall is centred at x = 3 and 1 wide, so its near face is 2.5 from the origin.
    auto wall = Physics::Raycast({0, 1, 0}, {1, 0, 0}, 10.0f, LayerMask::GetMask({"Wall"}));
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall->distance, 2.5f, 1e-3f);
    // This ray runs straight through the centre of the canvas, so only the collider's disabled
    // state keeps it from hitting.
    EXPECT_FALSE(Physics::Raycast({0, 5, -5}, {0, 0, 1}, 10.0f, LayerMask::GetMask({"Paintable"})));

    auto* gate = root.transform().Find("Gate")->gameObject().GetComponent<BoxCollider>();
    EXPECT_TRUE(gate->IsTrigger());
    auto* ball = root.transform().Find("Ball")->gameObject().GetComponent<RigidBody>();
    EXPECT_EQ(ball->Mass(), 2.0f);
    EXPECT_TRUE(ball->IsKinematic());
    EXPECT_FALSE(ball->UseGravity());
    auto* sphere = root.transform().Find("Ball")->gameObject().GetComponent<SphereCollider>();
    // The sphere stands before the body in the JSON, so the link must not depend on the body being
    // there first.
    EXPECT_EQ(sphere->AttachedRigidbody(), ball);
    EXPECT_EQ(sphere->Center(), Vector3(0, 0.5f, 0));
    auto* mover = root.transform().Find("Runner")->gameObject().GetComponent<CharacterMover>();
    EXPECT_EQ(mover->Radius(), 0.4f);
    EXPECT_EQ(mover->Center(), Vector3(0, 0.9f, 0));

    auto& probe = mover->gameObject().AddComponent<VolumeProbe>();
    // Puts the runner in the middle of the gate, so a single step is enough to raise the entry.
    mover->transform().SetPosition({0, 0, 5});
    engine.RunFrame(0.02f);
    EXPECT_EQ(probe.entered, 1);
    EXPECT_EQ(probe.last, gate);
}

TEST(PhysicsPrefab, AMisspeltFieldIsRefusedWithItsPath) {
    Engine engine;
    RegisterPhysicsComponents();
    auto json = nlohmann::json::parse(R"({"name": "Bad", "components": [{"type": "BoxCollider", "sise": [1, 1, 1]}]})");
    Prefab prefab(json, "Bad.json");
    try {
        prefab.Instantiate();
        FAIL() << "expected a PrefabError";
    } catch (const PrefabError& e) {
        EXPECT_EQ(e.File(), "Bad.json");
        EXPECT_NE(e.Field().find("sise"), std::string::npos) << e.Field();
    }
}

// The inner scope destroys the first engine before the second is built. The first leaves both a
// box and changed gravity behind, so the same ray and the default gravity show whether either
// survived.
TEST(PhysicsWorldLifetime, EachEngineGetsAFreshWorld) {
    {
        Engine first;
        GameObject& go = GameObject::Create("Box");
        go.AddComponent<BoxCollider>();
        Physics::SetGravity({0, -1, 0});
        ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10.0f));
    }
    Engine second;
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10.0f));
    EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
}

}  // namespace platform::testing
