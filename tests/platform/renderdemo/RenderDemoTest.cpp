/*
 * Runs the whole render demo and judges it by its exit code, its PNG and its log. Each test points
 * the demo at a temporary directory, runs it to the end and then loads the picture or checks that
 * there is none. Expected colours come from RenderDemoProbes, which gives sample points for a
 * given picture size, so the tests hold no scene coordinates of their own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/RenderDevice.h"
#include "platform/renderdemo/RenderDemo.h"
#include "platform/screen/Screen.h"
#include "platform/texture/Texture2D.h"
#include "testsupport/tempdir/TempDir.h"

namespace platform {
namespace {

class RenderDemoTest : public ::testing::Test {
protected:
    // Declared before dir, because members are initialised in this order and dir reads the path
    // from it.
    testsupport::TempDir _tempDir{"render-demo"};
    std::filesystem::path dir = _tempDir.Path();
};

// The strongest channel of the expected colour must lead the others by a clear margin.
bool DominantMatches(Color expected, Color32 got) {
    float e[3] = {expected.r, expected.g, expected.b};
    int g[3] = {got.r, got.g, got.b};
    int top = 0;
    for (int i = 1; i < 3; ++i)
        if (e[i] > e[top]) top = i;
    for (int i = 0; i < 3; ++i)
        if (i != top && e[i] < e[top] - 0.3f && g[i] + 30 > g[top]) return false;
    // Rejects pixels that are nearly black, where the lead of one channel says little.
    return g[top] > 60;
}

TEST_F(RenderDemoTest, OffscreenDemoWritesAPngWithTheSceneAndPanelColours) {
    RenderDemoOptions options;
    options.mode = RenderMode::Offscreen;
    options.screenshotDir = dir.string();
    ASSERT_EQ(RunRenderDemo(options), 0);

    std::string error;
    auto png = Texture2D::LoadPng((dir / "render-demo.png").string(), &error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width(), 540);
    EXPECT_EQ(png->height(), 960);
    for (const auto& probe : RenderDemoProbes(png->width(), png->height())) {
        Color32 got = png->GetPixel32(probe.x, probe.y);
        Color32 want = Color32::From(probe.expected);
        // Added to any failure in this round of the loop, since the channel checks alone would not
        // say which probe or pixel was wrong.
        SCOPED_TRACE(probe.name + " at (" + std::to_string(probe.x) + ", " + std::to_string(probe.y) + ") is " +
                     std::to_string(got.r) + "," + std::to_string(got.g) + "," + std::to_string(got.b));
        // Exact probes compare channel by channel within their own tolerance; the others need just
        // the right leading channel.
        if (probe.exact) {
            EXPECT_NEAR(got.r, want.r, probe.tolerance);
            EXPECT_NEAR(got.g, want.g, probe.tolerance);
            EXPECT_NEAR(got.b, want.b, probe.tolerance);
        } else {
            EXPECT_TRUE(DominantMatches(probe.expected, got));
        }
    }
}

TEST_F(RenderDemoTest, RenderResolutionScalesTheFrameButNotTheLayout) {
    // Half of 540 by 960 in both directions, set before the demo runs. The saved picture takes
    // this size.
    Screen::SetResolution(270, 480);
    RenderDemoOptions options;
    options.screenshotDir = dir.string();
    ASSERT_EQ(RunRenderDemo(options), 0);
    auto png = Texture2D::LoadPng((dir / "render-demo.png").string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 270);
    EXPECT_EQ(png->height(), 480);
    // The panel is laid out in window pixels: the button centre lands at half the coordinates.
    for (const auto& probe : RenderDemoProbes(540, 960)) {
        if (probe.name != "button" && probe.name != "bar filled half") continue;
        Color32 got = png->GetPixel32(probe.x / 2, probe.y / 2);
        Color32 want = Color32::From(probe.expected);
        EXPECT_NEAR(got.r, want.r, 16) << probe.name;
        EXPECT_NEAR(got.g, want.g, 16) << probe.name;
    }
}

TEST_F(RenderDemoTest, HeadlessDemoRunsWithoutAnyGlDeviceOrPng) {
    int created = RenderDevice::CreatedCount();
    // Has to exist before the demo runs to catch the line that names the renderer.
    LogCapture log;
    RenderDemoOptions options;
    options.mode = RenderMode::Headless;
    options.screenshotDir = dir.string();
    // Running without a device is a normal outcome, so the demo still returns 0 even though it
    // writes no picture.
    EXPECT_EQ(RunRenderDemo(options), 0);
    EXPECT_EQ(RenderDevice::CreatedCount(), created);
    EXPECT_FALSE(std::filesystem::exists(dir / "render-demo.png"));
    EXPECT_TRUE(log.Contains("GL renderer: none"));
}

}  // namespace
}  // namespace platform
