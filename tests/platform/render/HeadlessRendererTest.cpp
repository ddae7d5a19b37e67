/*
 * Drives the scene and renderer with no GL device and checks what still happens: frames and UI
 * layouts are counted, particles simulate and the window size reaches Screen. The fixture supplies
 * an engine and a camera at z = -10; a test adds objects, steps the engine, then either queries
 * the Renderer or calls Built() to make the draw list itself. Built() reads the main camera and
 * the Screen size, so the objects, camera and settings must be in place and a frame must have run
 * before it is called.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/core/Log.h"
#include "platform/render/Billboard.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshots.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"

namespace platform {
namespace {

class HeadlessRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The camera looks along +z from z = -10, so an object on the axis at z has view depth z +
        // 10.
        auto& cam = GameObject::Create("Cam");
        cam.AddComponent<Camera>();
        cam.transform().SetPosition({0, 0, -10});
    }
    // Gives the box a material of its own, so the alpha in the colour decides how this one box is
    // drawn without touching the others. The returned reference lets a test go on to disable or
    // hide it.
    MeshRenderer& Mesh(const char* name, Vector3 pos, Color c) {
        auto& go = GameObject::Create(name);
        go.transform().SetPosition(pos);
        return go.AddComponent<MeshRenderer>(PrimitiveType::Box, std::make_shared<Material>(c, name));
    }
    // The list a device would be handed for this frame.
    static FrameDrawList Built() {
        FrameDrawList f;
        BuildFrameDrawList(Camera::main(), Screen::width(), Screen::height(), f);
        return f;
    }
    // As a member it is constructed before SetUp creates the camera, and it outlives the Renderer
    // and Window that are locals of a test body.
    Engine engine;
};

TEST_F(HeadlessRendererTest, EverythingRunsButNoListIsBuiltAndNothingTouchesSdlVideoOrGl) {
    // Taken as a baseline, because the count is static and may already include devices created by
    // other tests in the same process.
    int created = RenderDevice::CreatedCount();
    Window window({RenderMode::Headless, 720, 1280});
    Renderer renderer(&window);
    EXPECT_TRUE(window.IsOpen());
    EXPECT_FALSE(window.HasGlContext());
    EXPECT_FALSE(renderer.HasDevice());
    EXPECT_EQ(renderer.RendererName(), "none");
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);

    Mesh("Box", {0, 0, 0}, Color::red());
    auto& ps = GameObject::Create("Sparks").AddComponent<ParticleSystem>(ParticlePresets::HitSparks());
    UiDrawList ui;
    ui.AddQuad(nullptr, std::nullopt, {0, 0, 10, 10}, {0, 0, 1, 1}, {255, 255, 255, 255});
    renderer.SetUiDrawList(&ui);
    // Stepping 0.1 s at 1/60 s gives 6 frames, and the layout callback is expected once in each,
    // even though nothing is drawn.
    int layouts = 0;
    renderer.SetUiLayout([&] { ++layouts; });
    engine.RunFor(0.1f, 1 / 60.f);

    EXPECT_EQ(renderer.FramesRendered(), 6u);
    EXPECT_EQ(layouts, 6);
    // The renderer's own list stays empty although a mesh and a UI list were supplied. Built()
    // then shows that the scene did have content: one opaque box, and sprites from the sparks.
    EXPECT_TRUE(renderer.LastFrame().opaque.empty());
    EXPECT_EQ(renderer.LastFrame().ui, nullptr);
    EXPECT_GT(ps.ParticleCount(), 0);
    FrameDrawList built = Built();
    EXPECT_EQ(built.opaque.size(), 1u);
    EXPECT_FALSE(built.spriteIndices.empty());
    EXPECT_EQ(RenderDevice::CreatedCount(), created);
    EXPECT_EQ(RenderDevice::LiveCount(), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(renderer.CaptureFrame(), nullptr);

    // Screenshots are switched on first, so the refusal below comes from there being no drawn
    // frame and not from the feature being off. The setting is static, hence the Disable at the
    // end.
    Screenshots::Enable(::testing::TempDir() + "inkstride-headless-shots");
    LogCapture log;
    EXPECT_FALSE(Screenshots::Take("nothing"));
    EXPECT_TRUE(log.Contains(LogChannel::Warning, "no frame is drawn"));
    Screenshots::Disable();
}

TEST_F(HeadlessRendererTest, DrawListSortsTransparentFarToNearAndSkipsWhatIsNotShown) {
    Renderer renderer;
    // Created in the order near, far, middle, so that creation order cannot pass for the
    // far-to-near order that blending needs.
    Mesh("Near", {0, 0, 0}, Color(1, 0, 0, 0.5f));
    Mesh("Far", {0, 0, 20}, Color(0, 1, 0, 0.5f));
    Mesh("Mid", {0, 0, 10}, Color(0, 0, 1, 0.5f));
    Mesh("Solid", {0, 0, 5}, Color::white());
    // Three ways of not being shown: alpha 0, an inactive object and a disabled component. Each
    // must stay out of both lists.
    Mesh("Faded", {0, 0, 5}, Color(1, 1, 1, 0));
    Mesh("Hidden", {0, 0, 5}, Color::white()).gameObject().SetActive(false);
    Mesh("Off", {0, 0, 5}, Color::white()).SetEnabled(false);
    GameObject::Create("Sun")
        .AddComponent<Light>(Color(1, 0.5f, 0.5f), 2.0f)
        .transform()
        .SetRotation(Quaternion::Euler(90, 0, 0));
    engine.RunFrame(1 / 60.f);

    const FrameDrawList f = Built();
    ASSERT_EQ(f.transparent.size(), 3u);
    // The depths are z + 10: Far 20 + 10 = 30, Mid 10 + 10 = 20, Near 0 + 10 = 10. Solid is the
    // one box left for the opaque list.
    EXPECT_NEAR(f.transparent[0].viewDepth, 30, 1e-3f);
    EXPECT_NEAR(f.transparent[1].viewDepth, 20, 1e-3f);
    EXPECT_NEAR(f.transparent[2].viewDepth, 10, 1e-3f);
    EXPECT_EQ(f.opaque.size(), 1u);
    // Pitching the light by 90 degrees turns its forward axis from +z to straight down. Its colour
    // is multiplied by the intensity, (1, 0.5, 0.5) x 2 = (2, 1, 1), so channels may exceed 1,
    // while alpha stays 1.
    EXPECT_NEAR(f.lightDirection.y, -1, 1e-4f);
    EXPECT_EQ(f.lightColor, Color(2, 1, 1, 1));
    EXPECT_EQ(f.skyTop, RenderSettings::skyTopColor());
}

TEST_F(HeadlessRendererTest, SkyBoxAppliesItsLevelSkyAndCameraClearColourWins) {
    Renderer renderer;
    auto& level = GameObject::Create("Level");
    // With a single colour given, the sky box uses it for both the top and the bottom.
    level.AddComponent<SkyBox>(Color(0.1f, 0.2f, 0.3f));
    engine.RunFrame(1 / 60.f);
    EXPECT_EQ(Built().skyTop, Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(Built().skyBottom, Color(0.1f, 0.2f, 0.3f));
    // The sky box is still in the scene here, so the black result shows that the camera's solid
    // colour takes precedence over it.
    Camera::main()->clearFlags = CameraClearFlags::SolidColor;
    Camera::main()->backgroundColor = Color::black();
    engine.RunFrame(1 / 60.f);
    EXPECT_EQ(Built().skyTop, Color::black());
}

TEST_F(HeadlessRendererTest, BillboardsFaceTheCamera) {
    Renderer renderer;
    auto& go = GameObject::Create("Marker");
    go.transform().SetPosition({0, 0, 5});
    go.AddComponent<Billboard>(nullptr, Vector2{2, 1});
    auto& cam = Camera::main()->transform();
    // The turn is what gives the test its force: a quad left aligned to the world axes would be 30
    // degrees away from the camera's right vector.
    cam.SetRotation(Quaternion::Euler(0, 30, 0));
    engine.RunFrame(1 / 60.f);
    const FrameDrawList f = Built();
    const auto& v = f.spriteVertices;
    ASSERT_EQ(v.size(), 4u);
    // Relies on the corner order of the quad: 0 to 1 runs along the width and 0 to 3 along the
    // height, matching the size of 2 by 1.
    Vector3 across = v[1].position - v[0].position, upwards = v[3].position - v[0].position;
    EXPECT_NEAR(across.magnitude(), 2, 1e-4f);
    EXPECT_NEAR(upwards.magnitude(), 1, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(across, cam.Right()), 0, 0.01f);
    EXPECT_NEAR(Vector3::Angle(upwards, cam.Up()), 0, 0.01f);
}

}  // namespace
}  // namespace platform
