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

// Sizes and root canvases are cached; each case changes one input the cache depends on and
// reads the rect straight away, with no layout pass in between.
TEST_F(RectTransformTest, CachedRectsFollowEveryChangeTheyDependOn) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    GameObject& panel = GameObject::Create("Panel", &canvas.transform());
    RectTransform& pr = RectTransform::Of(panel);
    pr.SetSizeDelta({400, 200});
    GameObject& other = GameObject::Create("Other", &canvas.transform());
    RectTransform::Of(other).SetSizeDelta({100, 50});
    GameObject& fill = GameObject::Create("Fill", &panel.transform());
    RectTransform& fr = RectTransform::Of(fill);
    fr.Stretch();
    GameObject& inner = GameObject::Create("Inner", &fill.transform());
    Canvas& innerCanvas = inner.AddComponent<Canvas>();
    RectTransform& ir = RectTransform::Of(inner);
    ir.Stretch();
    ExpectRect(ir.rect(), {-200, -100, 400, 200});

    pr.SetSizeDelta({600, 300});  // a grandparent's size
    ExpectRect(ir.rect(), {-300, -150, 600, 300});
    fill.SetParent(&other.transform(), false);  // the parent itself
    ExpectRect(fr.rect(), {-50, -25, 100, 50});
    ExpectRect(ir.rect(), {-50, -25, 100, 50});

    // The outer canvas off: the inner one is the root now and takes the screen.
    canvas.SetEnabled(false);
    ExpectRect(ir.rect(), {-540, -960, 1080, 1920});
    Screen::SetSize(540, 960);
    ExpectRect(ir.rect(), {-540, -960, 1080, 1920});  // canvas units: the scale halves instead
    EXPECT_NEAR(innerCanvas.scaleFactor(), 0.5f, 1e-5f);
    innerCanvas.SetMatchWidthOrHeight(0);
    innerCanvas.SetReferenceResolution({540, 960});
    EXPECT_NEAR(innerCanvas.scaleFactor(), 1.0f, 1e-5f);
    ExpectRect(ir.rect(), {-270, -480, 540, 960});
    canvas.SetEnabled(true);
    ExpectRect(ir.rect(), {-50, -25, 100, 50});
    EXPECT_EQ(innerCanvas.rootCanvas(), &canvas);
    EXPECT_FALSE(innerCanvas.isRootCanvas());
    innerCanvas.SetOverrideSorting(true);
    EXPECT_TRUE(innerCanvas.isRootCanvas());
}

// The frame's layout pass only lays out what changed, and must still catch every kind of change.
TEST_F(RectTransformTest, LayoutPassCatchesReparentingDirectMovesAndScreenChanges) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    GameObject& left = GameObject::Create("Left", &canvas.transform());
    RectTransform& lr = RectTransform::Of(left);
    lr.SetAnchors({0, 0.5f}, {0, 0.5f});
    lr.SetSizeDelta({200, 200});
    lr.SetAnchoredPosition({100, 0});
    GameObject& dot = GameObject::Create("Dot", &canvas.transform());
    RectTransform& dr = RectTransform::Of(dot);
    dr.SetSizeDelta({20, 20});
    dr.SetAnchors({1, 1}, {1, 1});
    UiSystem::UpdateLayout();
    ExpectRect(dr.ScreenRect(), {1070, 1910, 20, 20});

    // Moved under another parent keeping its local values: placed at that parent's top right.
    dot.SetParent(&left.transform(), false);
    UiSystem::UpdateLayout();
    ExpectRect(dr.ScreenRect(), {190, 1050, 20, 20});

    // Moved through its Transform, as a tween does: the pass keeps the move.
    dot.transform().SetLocalPosition(dot.transform().LocalPosition() + Vector3{-50, 0, 0});
    UiSystem::UpdateLayout();
    ExpectRect(dr.ScreenRect(), {140, 1050, 20, 20});
    EXPECT_NEAR(dr.anchoredPosition().x, -50, 0.01f);

    // The parent moved through its Transform: the child goes along.
    left.transform().SetLocalPosition(left.transform().LocalPosition() + Vector3{0, 100, 0});
    UiSystem::UpdateLayout();
    ExpectRect(dr.ScreenRect(), {140, 1150, 20, 20});

    Screen::SetSize(540, 960);
    UiSystem::UpdateLayout();
    ExpectRect(dr.ScreenRect(), {70, 575, 10, 10});
}

TEST_F(RectTransformTest, HiddenObjectsAreLaidOutAsTheyShow) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    GameObject& panel = GameObject::Create("Panel", &canvas.transform());
    RectTransform::Of(panel).Stretch();
    GameObject& box = GameObject::Create("Box", &panel.transform());
    RectTransform& br = RectTransform::Of(box);
    br.SetAnchors({0, 0}, {0, 0});
    br.SetSizeDelta({200, 200});
    br.SetAnchoredPosition({100, 100});
    GameObject& dot = GameObject::Create("Dot", &panel.transform());
    RectTransform& dr = RectTransform::Of(dot);
    dr.SetSizeDelta({20, 20});
    dr.SetAnchors({1, 1}, {1, 1});
    UiSystem::UpdateLayout();
    ExpectRect(dr.ScreenRect(), {1070, 1910, 20, 20});

    // Moved into the box while hidden, through a layout pass: placed at the box's top right as
    // soon as the panel shows, before the next pass, and kept there by it.
    panel.SetActive(false);
    dot.SetParent(&box.transform(), false);
    UiSystem::UpdateLayout();
    panel.SetActive(true);
    ExpectRect(dr.ScreenRect(), {190, 190, 20, 20});
    UiSystem::UpdateLayout();
    ExpectRect(dr.ScreenRect(), {190, 190, 20, 20});
}
