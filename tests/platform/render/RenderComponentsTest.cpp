/*
 * Builds objects from JSON prefabs and checks that the values arrive in the render components, or
 * that a bad one is reported with its place. RegisterRenderComponents must run before a prefab is
 * instantiated, so both tests call it and neither depends on the other having run. Nothing here
 * steps the engine: the results are read straight after Instantiate.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/render/CameraBrain.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"

namespace platform {
namespace {

TEST(RenderComponentsTest, PrefabsBuildRenderersCamerasSkiesAndParticles) {
    RegisterRenderComponents();
    RenderSettings::Reset();
    Engine engine;
    Prefab prefab(nlohmann::json::parse(R"({"name": "Level", "components": [
        {"type": "SkyBox", "top": [0.1, 0.2, 0.3, 1], "bottom": [0.4, 0.5, 0.6, 1]},
        {"type": "MeshRenderer", "mesh": "Capsule", "color": [1, 0, 0, 0.5]},
        {"type": "VirtualCamera", "priority": 15, "followOffset": [0, 3, -6]},
        {"type": "CameraBrain", "blendStyle": "Linear", "blendTime": 0.5},
        {"type": "ParticleSystem", "preset": "Smoke", "playOnAwake": false}]})"),
                  "test-level.json");
    GameObject& go = prefab.Instantiate();
    auto* mr = go.GetComponent<MeshRenderer>();
    ASSERT_TRUE(mr);
    EXPECT_EQ(mr->mesh(), PrimitiveType::Capsule);
    // The fourth colour component, 0.5, is what makes the material transparent.
    EXPECT_TRUE(mr->sharedMaterial()->IsTransparent());
    EXPECT_EQ(go.GetComponent<VirtualCamera>()->priority, 15);
    EXPECT_EQ(go.GetComponent<VirtualCamera>()->followOffset, Vector3(0, 3, -6));
    EXPECT_EQ(go.GetComponent<CameraBrain>()->defaultBlend.style, BlendStyle::Linear);
    // The preset is taken first and the explicit field overrides it, so the smoke does not start.
    EXPECT_FALSE(go.GetComponent<ParticleSystem>()->IsPlaying());
    // The sky box writes its colours to the static RenderSettings as it is instantiated, with no
    // frame needed. That is also why they are reset afterwards.
    EXPECT_EQ(RenderSettings::skyTopColor(), Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(RenderSettings::skyBottomColor(), Color(0.4f, 0.5f, 0.6f, 1));
    RenderSettings::Reset();
}

TEST(RenderComponentsTest, BadValuesNameTheField) {
    RegisterRenderComponents();
    Engine engine;
    // An unknown mesh, an unknown preset and a texture path that climbs out of its folder. All
    // three are valid JSON, so the rejection has to come from the component values.
    for (const char* component :
         {R"({"type": "MeshRenderer", "mesh": "Teapot"})", R"({"type": "ParticleSystem", "preset": "Fireworks"})",
          R"({"type": "MeshRenderer", "texture": "../../etc/secret.png"})"}) {
        // Built outside the try block: parsing and construction are expected to succeed, and the
        // error to come from Instantiate.
        Prefab prefab(nlohmann::json::parse(std::string(R"({"name": "X", "components": [)") + component + "]}"),
                      "bad.json");
        try {
            prefab.Instantiate();
            // Records the failure without leaving the test, so the remaining values are still
            // tried.
            ADD_FAILURE() << "accepted " << component;
        } catch (const PrefabError& e) {
            EXPECT_EQ(e.File(), "bad.json");
            // The field must include the component's index, so that an author can find the entry
            // in a prefab with several components.
            EXPECT_NE(e.Field().find("components[0]"), std::string::npos) << e.Field();
        }
    }
}

}  // namespace
}  // namespace platform
