/*
 * Builds the main scene in an offscreen window, captures one frame with the debug panel closed and
 * one with it open, and counts how many sampled pixels differ. The engine, window, UI system and
 * renderer exist before the scene is built, and a single draw list carries both the game's UI and
 * the panel to the renderer. Where no GL context can be had, the test is skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/config/Tuning.h"
#include "game/debug/SROptions.h"
#include "game/loop/InGameController.h"
#include "game/scene/GameComponents.h"
#include "game/scene/MainScene.h"
#include "kit/backend/BackendStartup.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "platform/app/Application.h"
#include "platform/debugpanel/DebugOptionsRegistry.h"
#include "platform/debugpanel/DebugPanel.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/screen/Screen.h"
#include "platform/ui/UiSystem.h"
#include "testsupport/gamerun/GameRunState.h"
#include "testsupport/tempdir/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The whole game offline and offscreen, with the debug panel drawn over the first level; the
// picture goes to <build>/screenshots/debug-panel-over-game.png.
TEST(DebugPanelScreenshot, ThePanelIsDrawnOverTheRunningGame) {
    const testsupport::TempDir tempDir("debugshot");
    const fs::path& dir = tempDir.Path();
    scenetest::BeginGameRun(dir / "data");
    ZephyrGM::SetOffline(true);
    {
        platform::Engine engine;
        platform::Window window({platform::RenderMode::Offscreen, 540, 960});
        if (!window.HasGlContext()) GTEST_SKIP() << "no offscreen GL here: " << window.Error();
        platform::UiSystem::Attach();
        platform::Renderer renderer(&window);
        platform::DebugPanel panel;
        platform::UiDrawList ui;
        // The panel is appended after the game's UI, so it is drawn on top. The list lives outside
        // the lambda, so the returned pointer stays valid after the call.
        renderer.SetUiProvider([&]() -> const platform::UiDrawList* {
            platform::UiSystem::BuildDrawList(ui);
            panel.AppendDrawList(ui);
            return &ui;
        });
        platform::DebugOptionsRegistry::Clear();
        SROptions::OnStartup();
        game::BuildMainScene(game::LoadGameContent(game::DefaultTuningPath()).Value()).Value();
        // Waits at most 600 frames, ten seconds of game time, and stops as soon as a level exists.
        for (int i = 0; i < 600; ++i) {
            auto* inGame = Game::Scripts::Controllers::InGameController::Instance();
            if (inGame && inGame->CurrentLevel()) break;
            engine.RunFrame(1 / 60.f);
        }
        engine.RunFor(1.0f);
        auto game = renderer.CaptureFrame();
        panel.Open();
        engine.RunFor(0.1f);
        auto withPanel = renderer.CaptureFrame();
        ASSERT_TRUE(game && withPanel);
        int changed = 0;
        for (int y = 0; y < withPanel->height(); y += 8)
            for (int x = 0; x < withPanel->width(); x += 8)
                if (!(withPanel->GetPixel32(x, y) == game->GetPixel32(x, y))) ++changed;
        // At 540 by 960, every eighth pixel gives 68 * 120 = 8160 samples, so about a quarter of
        // them must differ.
        EXPECT_GT(changed, 2000);
        // This option belongs to the last section, so finding its widget shows that the listing
        // reaches the end.
        ASSERT_TRUE(panel.WidgetRect("ClearPreferences")) << "every section is listed";

        const char* binary = std::getenv("INKSTRIDE_BINARY_DIR");
        const fs::path shots = (binary ? fs::path(binary) : dir) / "screenshots";
        fs::create_directories(shots);
        EXPECT_TRUE(renderer.CaptureScreenshot((shots / "debug-panel-over-game.png").string()));
        platform::DebugOptionsRegistry::Clear();
    }
    scenetest::EndGameRun();
}

}  // namespace
