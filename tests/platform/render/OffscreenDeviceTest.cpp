#include <gtest/gtest.h>

#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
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
    EXPECT_NE(tex->gpuHandle, 0u);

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
        renderer.SetUiDrawList(&once);
        engine.RunFrame(1 / 60.f);
        renderer.SetUiDrawList(nullptr);
        EXPECT_EQ(renderer.CaptureFrame()->GetPixel32(4, 4), (Color32{0, 255, 0, 255}));
        EXPECT_EQ(renderer.GpuTextureCount(), before + 1);
    }
    EXPECT_EQ(renderer.GpuTextureCount(), before);  // released with the texture
    Screen::Reset();
}

TEST(OffscreenDeviceTest, TexturesOutlivingTheDeviceUploadAgainToTheNextOne) {
    Screen::Reset();
    auto tex = std::make_shared<Texture2D>(2, 2, Color32{10, 200, 30, 255});
    UiDrawList ui;
    ui.AddQuad(tex, std::nullopt, {0, 0, 32, 32}, {0, 0, 1, 1}, {255, 255, 255, 255});
    for (int round = 0; round < 2; ++round) {
        Engine engine;
        Window window({RenderMode::Offscreen, 32, 32});
        Renderer renderer(&window);
        ASSERT_TRUE(renderer.HasDevice());
        renderer.SetUiDrawList(&ui);
        engine.RunFrame(1 / 60.f);
        EXPECT_EQ(renderer.CaptureFrame()->GetPixel32(16, 16), (Color32{10, 200, 30, 255})) << "round " << round;
    }
    EXPECT_EQ(tex->gpuHandle, 0u);
    EXPECT_EQ(RenderDevice::LiveCount(), 0);
    Screen::Reset();
}

}  // namespace
}  // namespace platform
