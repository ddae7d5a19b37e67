/*
 * Renders small frames through a real GL context with no visible output and reads pixels back to
 * check textures, blending and shadows. The tests build an engine, a window and a renderer in that
 * order, run frames and sample CaptureFrame(). Screen and RenderSettings are static state, so they
 * are reset around the tests that depend on them. The renderer holds a plain pointer to the UI
 * list, which must therefore stay alive while it is set.
 */
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"

namespace platform {
namespace {

TEST(OffscreenDeviceTest, TexturesUploadOnlyAfterApplyAndAreForgottenWhenTheyDie) {
    Screen::Reset();
    Engine engine;
    Window window({RenderMode::Offscreen, 64, 64});
    ASSERT_TRUE(window.HasGlContext()) << window.Error();
    Renderer renderer(&window);
    ASSERT_TRUE(renderer.HasDevice());

    auto tex = std::make_shared<Texture2D>(4, 4, Color32{255, 0, 0, 255});
    UiDrawList ui;
    ui.AddQuad(tex, std::nullopt, {0, 0, 64, 64}, {0, 0, 1, 1}, {255, 255, 255, 255});
    renderer.SetUiDrawList(&ui);
    engine.RunFrame(1 / 60.f);
    EXPECT_EQ(renderer.CaptureFrame()->GetPixel32(32, 32), (Color32{255, 0, 0, 255}));
    // A non-zero handle marks the texture as present on the device; drawing it for the first time
    // is what uploaded it.
    EXPECT_NE(tex->gpuHandle, 0u);

    // Fill changes the pixels in memory, and the device keeps showing the old red until Apply
    // marks them for upload.
    tex->Fill({0, 0, 255, 255});
    engine.RunFrame(1 / 60.f);
    EXPECT_EQ(renderer.CaptureFrame()->GetPixel32(32, 32), (Color32{255, 0, 0, 255}));  // not applied yet
    tex->Apply();
    engine.RunFrame(1 / 60.f);
    EXPECT_EQ(renderer.CaptureFrame()->GetPixel32(32, 32), (Color32{0, 0, 255, 255}));

    // A translucent quad over it blends.
    ui.AddQuad(nullptr, std::nullopt, {0, 0, 32, 64}, {0, 0, 1, 1}, {255, 255, 255, 128});
    engine.RunFrame(1 / 60.f);
    Color32 blended = renderer.CaptureFrame()->GetPixel32(16, 32);
    EXPECT_NEAR(blended.r, 128, 3);
    EXPECT_NEAR(blended.b, 255, 1);

    size_t before = renderer.GpuTextureCount();
    {
        auto temp = std::make_shared<Texture2D>(2, 2, Color32{0, 255, 0, 255});
        UiDrawList once;
        once.AddQuad(temp, std::nullopt, {0, 0, 8, 8}, {0, 0, 1, 1}, {255, 255, 255, 255});
        // The list lives in this block, so the renderer is pointed away from it again before the
        // block ends. CaptureFrame still returns the frame already drawn.
        renderer.SetUiDrawList(&once);
        engine.RunFrame(1 / 60.f);
        renderer.SetUiDrawList(nullptr);
        EXPECT_EQ(renderer.CaptureFrame()->GetPixel32(4, 4), (Color32{0, 255, 0, 255}));
        EXPECT_EQ(renderer.GpuTextureCount(), before + 1);
    }
    // Both the texture and the list that used it have gone out of scope, so the count is back
    // where it was.
    EXPECT_EQ(renderer.GpuTextureCount(), before);  // released with the texture
    Screen::Reset();
}

TEST(OffscreenDeviceTest, TexturesOutlivingTheDeviceUploadAgainToTheNextOne) {
    Screen::Reset();
    auto tex = std::make_shared<Texture2D>(2, 2, Color32{10, 200, 30, 255});
    UiDrawList ui;
    ui.AddQuad(tex, std::nullopt, {0, 0, 32, 32}, {0, 0, 1, 1}, {255, 255, 255, 255});
    for (int round = 0; round < 2; ++round) {
        // These three are rebuilt in each round and destroyed in reverse order at its end, so the
        // second round has a new device that knows nothing of the texture uploaded in the first.
        Engine engine;
        Window window({RenderMode::Offscreen, 32, 32});
        Renderer renderer(&window);
        ASSERT_TRUE(renderer.HasDevice());
        renderer.SetUiDrawList(&ui);
        engine.RunFrame(1 / 60.f);
        EXPECT_EQ(renderer.CaptureFrame()->GetPixel32(16, 16), (Color32{10, 200, 30, 255})) << "round " << round;
    }
    // The handle is cleared when its device goes. A stale value would make the texture look
    // uploaded to the next device.
    EXPECT_EQ(tex->gpuHandle, 0u);
    EXPECT_EQ(RenderDevice::LiveCount(), 0);
    Screen::Reset();
}

// A block over a lit floor, seen from above, the light slanting forward: the floor just ahead of
// the block is in its shadow, the floor further on is lit; without shadows both read the same.
TEST(OffscreenDeviceTest, OpaqueMeshesCastShadowsOnLitMeshesUnderThem) {
    Screen::Reset();
    RenderSettings::Reset();
    Engine engine;
    Window window({RenderMode::Offscreen, 64, 64});
    ASSERT_TRUE(window.HasGlContext()) << window.Error();
    Renderer renderer(&window);
    ASSERT_TRUE(renderer.HasDevice());

    auto& floor = GameObject::Create("Floor");
    floor.transform().SetLocalScale({20, 0.2f, 20});
    // Going through material() gives the floor its own copy of the default material, so the red of
    // the block does not spread to it.
    floor.AddComponent<MeshRenderer>(PrimitiveType::Box).material().color = Color::white();
    auto& block = GameObject::Create("Block");
    block.transform().SetPosition({0, 3, -1});
    block.transform().SetLocalScale({3, 0.5f, 3});
    block.AddComponent<MeshRenderer>(PrimitiveType::Box).material().color = Color::red();
    auto& sun = GameObject::Create("Sun");
    sun.transform().SetLocalEulerAngles({60, 0, 0});
    sun.AddComponent<Light>(Color::white(), 1.0f);
    auto& eye = GameObject::Create("Eye");
    eye.transform().SetPosition({0, 12, 0});
    eye.transform().SetLocalEulerAngles({90, 0, 0});
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>().fieldOfView = 40;

    // The sum of three channels, from 0 to 765, so the margin of 150 below is about a fifth of the
    // full range.
    auto brightness = [&](int x, int y) {
        Color32 c = renderer.CaptureFrame()->GetPixel32(x, y);
        return c.r + c.g + c.b;
    };
    engine.RunFrame(1 / 60.f);
    // From y = 12 with a 40 degree field, half the image spans about 4.3 units of floor, so row 44
    // lies near z = 1.7 and row 59 near z = 3.7. At 60 degrees the shadow moves forward about 0.58
    // per unit of height, which carries the block's front edge from z = 0.5 to a little past z =
    // 2, between the two rows.
    const int shadowed = brightness(32, 44), lit = brightness(32, 59);
    EXPECT_LT(shadowed + 150, lit) << "shadowed " << shadowed << ", lit " << lit;

    // The same two points are read again with shadows off. Near-equal values show that the shadow,
    // and not the angle or the distance, made the difference.
    RenderSettings::SetShadows(false);
    engine.RunFrame(1 / 60.f);
    EXPECT_NEAR(brightness(32, 44), brightness(32, 59), 12);
    RenderSettings::Reset();
    Screen::Reset();
}

}  // namespace
}  // namespace platform
