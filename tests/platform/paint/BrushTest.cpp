/*
 * Checks the brush's dabs and lines by reading back the texture's pixels. The first tests look at
 * chosen spots and at the number of pixels written; the last compares whole textures with a slow
 * reference painter that applies the definition to each pixel. Both painters start from equal
 * textures and get the same strokes, so a difference in coverage or in rounding shows up as
 * unequal pixels.
 */
#include <gtest/gtest.h>

#include "platform/paint/Brush.h"

using namespace platform;

namespace {
// Counts pixels with an alpha above zero, faint ones included, so it matches the number written
// only on a texture that started out transparent.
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
    // Pixel 38 has its centre at 38.5, which is 6.5 from the dab's middle and well outside the
    // radius of 5; pixel 25 in the next check is equally far away.
    EXPECT_EQ(t.GetPixel32(32 + 6, 32).a, 0);
    EXPECT_EQ(t.GetPixel32(32, 32 - 7).a, 0);
}

TEST(Brush, LineBetweenFarSamplesLeavesNoGap) {
    Texture2D t(128, 32);
    const uint64_t revision = t.Revision();
    BrushStamp::Line(t, {4, 16}, {124, 16}, Brush{1.5f, {0, 0, 0, 255}});
    // Row 15 has its centre at 15.5, half a pixel from the line at y = 16 and inside the radius of
    // 1.5. Row 19, checked next, is 3.5 away.
    for (int x = 4; x < 124; ++x) EXPECT_GT(t.GetPixel32(x, 15).a, 0) << "gap at x=" << x;
    EXPECT_EQ(t.GetPixel32(64, 19).a, 0);
    EXPECT_GT(t.Revision(), revision);
}

TEST(Brush, StampOutsideTheTextureIsClippedAndHalfAlphaBlends) {
    Texture2D t(16, 16, {0, 0, 255, 255});
    EXPECT_EQ(BrushStamp::Dab(t, {-40, -40}, Brush{3, {255, 0, 0, 255}}), 0);
    BrushStamp::Dab(t, {0, 0}, Brush{2, {255, 0, 0, 128}});
    const Color32 c = t.GetPixel32(0, 0);
    // Over an opaque background the result stays opaque. Red becomes 255 * 128 / 255 = 128 and
    // blue keeps the remaining 127.
    EXPECT_EQ(c.a, 255);
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_NEAR(c.b, 127, 2);
}

namespace {
// The brush by definition: every pixel of the texture tested against the segment, blended in
// floating point. The real one visits only the swept band and blends by table.
void ReferenceLine(Texture2D& t, Vector2 from, Vector2 to, const Brush& brush) {
    // Radii below half a pixel are raised to 0.5, so the stroke of radius 0.3 in the test still
    // covers pixels.
    const float r = std::max(brush.radius, 0.5f);
    const Vector2 d = to - from;
    const float len2 = d.x * d.x + d.y * d.y;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            const Vector2 p{x + 0.5f, y + 0.5f};
            // Projects the pixel's centre onto the segment; the clamp then gives round ends. When
            // both ends coincide the length is zero, and s = 0 avoids the division and makes the
            // stroke a dab.
            float s = len2 > 0 ? ((p.x - from.x) * d.x + (p.y - from.y) * d.y) / len2 : 0.0f;
            s = std::clamp(s, 0.0f, 1.0f);
            const float cx = from.x + d.x * s - p.x, cy = from.y + d.y * s - p.y;
            if (cx * cx + cy * cy > r * r) continue;
            Color32 dst = t.GetPixel32(x, y), src = brush.color;
            // Must come before the next test: a brush of alpha 0 would otherwise replace the
            // hidden colour of a transparent pixel, which the comparison sees.
            if (src.a == 0) continue;
            if (src.a == 255 || dst.a == 0) {
                t.SetPixel32(x, y, src);
                continue;
            }
            // Source-over blending with colours that aren't premultiplied. Alpha 128 over 140
            // gives 0.502 + 0.549 * 0.498 = 0.775, stored as 198; red 20 over 90 becomes 45. Both
            // alphas are above zero here, so oa can't be zero in the division.
            const float sa = src.a / 255.0f, da = dst.a / 255.0f, oa = sa + da * (1 - sa);
            auto mix = [&](uint8_t sc, uint8_t dc) {
                return static_cast<uint8_t>(std::lround((sc * sa + dc * da * (1 - sa)) / oa));
            };
            t.SetPixel32(
                x, y,
                {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), static_cast<uint8_t>(std::lround(oa * 255))});
        }
}
}  // namespace

TEST(Brush, StrokesPaintExactlyThePixelsAndColoursOfTheDefinition) {
    struct Stroke {
        Vector2 from, to;
        float radius;
        Color32 color;
    };
    // Overlapping strokes of several alphas over a half-transparent start: every kind of blend.
    const std::vector<Stroke> strokes = {
        {{10.3f, 12.7f}, {50.1f, 40.9f}, 6.0f, {200, 30, 40, 255}},
        {{60.0f, 5.0f}, {5.0f, 60.0f}, 4.5f, {20, 220, 90, 128}},
        {{30.0f, 30.0f}, {30.0f, 30.0f}, 9.0f, {10, 10, 250, 77}},
        {{-8.0f, 32.5f}, {72.0f, 32.5f}, 2.2f, {255, 255, 0, 200}},
        {{32.5f, -8.0f}, {32.5f, 72.0f}, 0.3f, {0, 0, 0, 1}},
        {{5.5f, 58.0f}, {58.0f, 57.2f}, 3.0f, {90, 60, 30, 128}},
        {{40.0f, 20.0f}, {41.0f, 50.0f}, 7.5f, {100, 0, 100, 0}},
    };
    Texture2D actual(64, 64, {40, 80, 120, 0}), expected(64, 64, {40, 80, 120, 0});
    // Even rows get alpha 140 and odd rows keep alpha 0 with a colour, so a stroke crosses both
    // blended and replaced pixels.
    for (int y = 0; y < 64; y += 2)
        for (int x = 0; x < 64; ++x)
            actual.SetPixel32(x, y, {90, 90, 90, 140}), expected.SetPixel32(x, y, {90, 90, 90, 140});
    for (const Stroke& s : strokes) {
        BrushStamp::Line(actual, s.from, s.to, Brush{s.radius, s.color});
        ReferenceLine(expected, s.from, s.to, Brush{s.radius, s.color});
        // Compared after each stroke, since later ones paint over earlier results; the failure
        // then names the stroke where the two first differ.
        ASSERT_EQ(actual.GetPixels32(), expected.GetPixels32())
            << "after the stroke from " << s.from.x << "," << s.from.y;
    }
}
