#include <gtest/gtest.h>

#include "platform/paint/Brush.h"

using namespace platform;

namespace {
int OpaqueCount(const Texture2D& t) {
    int n = 0;
    for (auto& c : t.GetPixels32()) n += c.a > 0;
    return n;
}
}  // namespace

TEST(Brush, DabPaintsARoundSpotOfTheRadius) {
    Texture2D t(64, 64);
    Brush brush{5.0f, {255, 0, 0, 255}};
    const int written = BrushStamp::Dab(t, {32, 32}, brush);
    EXPECT_EQ(written, OpaqueCount(t));
    // Area of a circle of radius 5 is about 78.5 pixels.
    EXPECT_NEAR(written, 78, 6);
    EXPECT_EQ(t.GetPixel32(32, 32), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(t.GetPixel32(32 + 6, 32).a, 0);
    EXPECT_EQ(t.GetPixel32(32, 32 - 7).a, 0);
}

TEST(Brush, LineBetweenFarSamplesLeavesNoGap) {
    Texture2D t(128, 32);
    const uint64_t revision = t.Revision();
    BrushStamp::Line(t, {4, 16}, {124, 16}, Brush{1.5f, {0, 0, 0, 255}});
    for (int x = 4; x < 124; ++x) EXPECT_GT(t.GetPixel32(x, 15).a, 0) << "gap at x=" << x;
    EXPECT_EQ(t.GetPixel32(64, 19).a, 0);
    EXPECT_GT(t.Revision(), revision);
}

TEST(Brush, StampOutsideTheTextureIsClippedAndHalfAlphaBlends) {
    Texture2D t(16, 16, {0, 0, 255, 255});
    EXPECT_EQ(BrushStamp::Dab(t, {-40, -40}, Brush{3, {255, 0, 0, 255}}), 0);
    BrushStamp::Dab(t, {0, 0}, Brush{2, {255, 0, 0, 128}});
    const Color32 c = t.GetPixel32(0, 0);
    EXPECT_EQ(c.a, 255);
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_NEAR(c.b, 127, 2);
}
