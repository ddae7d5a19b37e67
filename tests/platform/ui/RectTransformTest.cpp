#include <gtest/gtest.h>

#include "UiTestSupport.h"

using namespace platform;
using namespace uitest;

namespace {

void ExpectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.width, expected.width, 0.01f);
    EXPECT_NEAR(actual.height, expected.height, 0.01f);
}

}  // namespace

using RectTransformTest = UiFixture;

TEST_F(RectTransformTest, CanvasScalesTheReferenceResolutionToTheScreen) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    struct Case {
        int w, h;
        float match, scale;
    };
    for (Case c : {Case{1080, 1920, 0.5f, 1.0f}, Case{540, 960, 0.5f, 0.5f}, Case{1080, 1080, 0.0f, 1.0f},
                   Case{1080, 1080, 1.0f, 0.5625f}, Case{1080, 1080, 0.5f, 0.75f}}) {
        Screen::SetSize(c.w, c.h);
        canvas.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-3f) << c.w << "x" << c.h << " match " << c.match;
        ExpectRect(RectTransform::Of(canvas.gameObject()).ScreenRect(), {0, 0, float(c.w), float(c.h)});
    }
}

TEST_F(RectTransformTest, AnchorsAndPivotPlaceTheRectAtBothScreenSizes) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    // Top-right corner badge: anchored to the corner, pivot at its own top right.
    GameObject& badge = GameObject::Create("Badge", &canvas.transform());
    RectTransform& rt = RectTransform::Of(badge);
    rt.SetAnchors({1, 1}, {1, 1});
    rt.SetPivot({1, 1});
    rt.SetSizeDelta({200, 100});
    rt.SetAnchoredPosition({-10, -20});
    // A bottom bar stretched across the width with 40-unit margins, 300 high.
    GameObject& bar = GameObject::Create("Bar", &canvas.transform());
    RectTransform& br = RectTransform::Of(bar);
    br.SetAnchors({0, 0}, {1, 0});
    br.SetPivot({0.5f, 0});
    br.SetSizeDelta({-80, 300});
    br.SetAnchoredPosition({0, 0});
    // A child centred in the bar.
    GameObject& dot = GameObject::Create("Dot", &bar.transform());
    RectTransform& dr = RectTransform::Of(dot);
    dr.SetSizeDelta({50, 50});

    engine.RunFrame(1.0f / 60);
    ExpectRect(rt.rect(), {-200, -100, 200, 100});
    ExpectRect(rt.ScreenRect(), {1080 - 10 - 200, 1920 - 20 - 100, 200, 100});
    ExpectRect(br.ScreenRect(), {40, 0, 1000, 300});
    ExpectRect(dr.ScreenRect(), {540 - 25, 150 - 25, 50, 50});
    EXPECT_NEAR(dot.transform().Position().x, 540, 0.01f);  // world position is the pivot in pixels

    // Half-size screen: everything halves (the layout follows the screen on the next query).
    Screen::SetSize(540, 960);
    UiSystem::UpdateLayout();
    ExpectRect(rt.ScreenRect(), {(1080 - 210) * 0.5f, (1920 - 120) * 0.5f, 100, 50});
    ExpectRect(br.ScreenRect(), {20, 0, 500, 150});
    ExpectRect(dr.ScreenRect(), {270 - 12.5f, 75 - 12.5f, 25, 25});
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(dr, {270, 75}));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(dr, {270, 100}));

    // A wider screen with width matching: the canvas grows in height, the bar keeps its margins.
    Screen::SetSize(1080, 2400);
    canvas.SetMatchWidthOrHeight(0);
    UiSystem::UpdateLayout();
    ExpectRect(rt.ScreenRect(), {870, 2400 - 120, 200, 100});
}

TEST_F(RectTransformTest, OffsetsAndScaleAndDirectMovesKeepTheLayoutConsistent) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    GameObject& panel = GameObject::Create("Panel", &canvas.transform());
    RectTransform& rt = RectTransform::Of(panel);
    rt.Stretch();
    rt.SetOffsetMin({100, 200});
    rt.SetOffsetMax({-100, -300});
    ExpectRect(rt.ScreenRect(), {100, 200, 880, 1420});

    // Scale comes from the Transform, about the pivot.
    panel.transform().SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(rt.ScreenRect(), {100 + 220, 200 + 355, 440, 710});
    panel.transform().SetLocalScale({1, 1, 1});

    // Moving the Transform (as a position tween does) moves the anchored position with it.
    Vector3 p = panel.transform().Position();
    panel.transform().SetPosition(p + Vector3{30, -40, 0});
    EXPECT_NEAR(rt.anchoredPosition().x, -0.0f + 30, 0.01f);
    EXPECT_NEAR(rt.anchoredPosition().y, -50.0f - 40, 0.01f);
    UiSystem::UpdateLayout();
    ExpectRect(rt.ScreenRect(), {130, 160, 880, 1420});
}
