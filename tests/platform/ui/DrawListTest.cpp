/*
 * Builds small canvases, asks the UI system for its draw list and checks the vertices, colours,
 * texture coordinates and merged commands in it. Rectangles are in screen pixels with y pointing
 * up, and images are placed by their centre. Two helpers reduce a list to its bounding box and
 * covered area, so those checks do not depend on vertex order. Later tests cover clipping by
 * masks, seen in both drawing and taps, and the order of canvases as they are moved, hidden,
 * nested and destroyed.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"

using namespace platform;
using namespace uitest;

using DrawListTest = UiFixture;

namespace {

// Starts from an inside-out box so that the first vertex sets all four edges. An empty list leaves
// it inside out, with a width and height of about -2e9.
Rect Bounds(const UiDrawList& list) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& v : list.vertices) {
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Area covered by the list's triangles.
float Area(const UiDrawList& list) {
    // Adds half the cross product of two sides per triangle. The absolute value makes winding
    // irrelevant and lets overlapping triangles add up, so a fan folded over itself would come out
    // too large.
    float a = 0;
    // Written as i + 2 < size() so that an empty list does no work; size() - 2 would wrap around
    // in unsigned arithmetic.
    for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
        Vector2 p = list.vertices[list.indices[i]].position, q = list.vertices[list.indices[i + 1]].position,
                r = list.vertices[list.indices[i + 2]].position;
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

}  // namespace

// Vertex counts follow from the corners the sweep has passed, which lie at 1/8, 3/8, 5/8 and 7/8
// of the turn. At 0.8 it has passed three, so centre, start, three corners and end make 6. At
// 0.125 it stops right on the first corner, which is then the end point and not an extra vertex.
// Corners fall on eighths although the rectangle is twice as wide as high, so the sweep is
// stretched to its shape and is not a true angle.
TEST_F(DrawListTest, RadialFillIsAnExactFanOverTheSweptPart) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    Image& img = MakeImage(canvas.transform(), "Timer", {540, 960}, {200, 100});
    img.SetType(Image::Type::Filled);
    img.SetFillMethod(Image::FillMethod::Radial360);
    img.SetFillOrigin(Image::Origin360Bottom);
    struct Case {
        float fill;
        size_t vertices;
        float area;  // of the 200 x 100 rect
    };
    // Centre, start, the corners passed, end.
    for (Case c : {Case{0.0f, 0, 0}, Case{0.1f, 3, 0}, Case{0.125f, 3, 2500}, Case{0.25f, 4, 5000},
                   Case{0.5f, 5, 10000}, Case{0.8f, 6, 0}, Case{1.0f, 7, 20000}}) {
        img.SetFillAmount(c.fill);
        UiDrawList list;
        UiSystem::BuildDrawList(list);
        EXPECT_EQ(list.vertices.size(), c.vertices) << "fill " << c.fill;
        // Zero marks an area that is not checked. At 0.125 the piece is one triangle with legs of
        // 100 and 50, so 2500.
        if (c.area > 0) {
            EXPECT_NEAR(Area(list), c.area, 1.0f) << "fill " << c.fill;
        }
    }
    // Clockwise from the bottom: a quarter covers the lower left, not the lower right.
    img.SetFillAmount(0.25f);
    UiDrawList list;
    UiSystem::BuildDrawList(list);
    // x runs from the left edge at 440 to the centre at 540; a counter-clockwise quarter would
    // span 540 to 640.
    EXPECT_EQ(Bounds(list).x, 440.0f);
    EXPECT_NEAR(Bounds(list).xMax(), 540.0f, 0.01f);
}

TEST_F(DrawListTest, HorizontalAndVerticalFillsCutTheRectAndItsUvs) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    // Spans x 340 to 740 and y 940 to 980; the expected rectangles below are pieces of it.
    Image& bar = MakeImage(canvas.transform(), "Bar", {540, 960}, {400, 40});
    auto tex = std::make_shared<Texture2D>(8, 8, Color32{255, 255, 255, 255});
    bar.SetSprite(Sprite::FromTexture(tex));
    bar.SetType(Image::Type::Filled);
    bar.SetFillMethod(Image::FillMethod::Horizontal);
    struct Case {
        Image::FillMethod method;
        int origin;
        float fill;
        Rect rect;
        // The texture range has to shrink with the rectangle, or the picture would be squeezed
        // instead of cut. A quarter from the right keeps x 640 to 740 and u 0.75 to 1.
        float uMin, uMax, vMax;
    };
    for (Case c : {Case{Image::FillMethod::Horizontal, Image::Left, 0.25f, {340, 940, 100, 40}, 0, 0.25f, 1},
                   Case{Image::FillMethod::Horizontal, Image::Right, 0.25f, {640, 940, 100, 40}, 0.75f, 1, 1},
                   Case{Image::FillMethod::Vertical, Image::Bottom, 0.5f, {340, 940, 400, 20}, 0, 1, 0.5f}}) {
        bar.SetFillMethod(c.method);
        bar.SetFillOrigin(c.origin);
        bar.SetFillAmount(c.fill);
        UiDrawList list;
        UiSystem::BuildDrawList(list);
        ASSERT_EQ(list.vertices.size(), 4u);
        ASSERT_EQ(list.commands.size(), 1u);
        EXPECT_EQ(list.commands[0].texture, tex);
        Rect b = Bounds(list);
        EXPECT_NEAR(b.x, c.rect.x, 0.01f);
        EXPECT_NEAR(b.y, c.rect.y, 0.01f);
        EXPECT_NEAR(b.width, c.rect.width, 0.01f);
        EXPECT_NEAR(b.height, c.rect.height, 0.01f);
        // Each starts at the opposite end of the 0 to 1 range, so that the vertices can pull it to
        // the real limit.
        float u0 = 1, u1 = 0, v1 = 0;
        for (auto& v : list.vertices) {
            u0 = std::min(u0, v.uv.x);
            u1 = std::max(u1, v.uv.x);
            v1 = std::max(v1, v.uv.y);
        }
        EXPECT_NEAR(u0, c.uMin, 1e-4f);
        EXPECT_NEAR(u1, c.uMax, 1e-4f);
        EXPECT_NEAR(v1, c.vMax, 1e-4f);
    }
}

TEST_F(DrawListTest, CanvasesDrawInSortingOrderThenHierarchyWithGroupAlpha) {
    // Created first but sorted last, so creation order alone would give the wrong result.
    Canvas& top = MakeCanvas("Top", 10);
    Canvas& bottom = MakeCanvas("Bottom", 0);
    MakeImage(top.transform(), "Red", {100, 100}, {10, 10}).SetColor(Color::red());
    MakeImage(bottom.transform(), "Green", {100, 100}, {10, 10}).SetColor(Color::green());
    Image& blue = MakeImage(bottom.transform(), "Blue", {100, 100}, {10, 10});
    blue.SetColor(Color::blue());
    MakeImage(bottom.transform(), "Hidden", {100, 100}, {10, 10}).SetColor(Color::clear());
    CanvasGroup& fade = blue.gameObject().AddComponent<CanvasGroup>();
    fade.SetAlpha(0.5f);

    UiDrawList list;
    UiSystem::BuildDrawList(list);
    ASSERT_EQ(list.vertices.size(), 12u);  // the invisible catcher draws nothing
    // An image takes four vertices, so 0, 4 and 8 are the first ones of the three visible images.
    // Group alpha 0.5 times 255 is 127.5, stored as 128.
    EXPECT_EQ(list.vertices[0].color, (Color32{0, 255, 0, 255}));
    EXPECT_EQ(list.vertices[4].color, (Color32{0, 0, 255, 128}));
    EXPECT_EQ(list.vertices[8].color, (Color32{255, 0, 0, 255}));
    ASSERT_EQ(list.commands.size(), 1u);  // same texture (none): merged
    // Three quads of two triangles make 18 indices.
    EXPECT_EQ(list.commands[0].indexCount, 18u);

    fade.SetAlpha(0);
    bottom.SetEnabled(false);
    // The same list is filled again, and 4 vertices instead of 16 shows that a build replaces the
    // old content. Just the red image on the other canvas is left.
    UiSystem::BuildDrawList(list);
    EXPECT_EQ(list.vertices.size(), 4u);
}

TEST_F(DrawListTest, TextDrawsGlyphQuadsFromTheFontAtlas) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    GameObject& go = GameObject::Create("Label", &canvas.transform());
    Text& text = go.AddComponent<Text>();
    RectTransform::Of(go).SetSizeDelta({600, 100});
    text.SetText("Hi <b>you</b>");
    text.SetColor(Color::black());
    UiDrawList list;
    UiSystem::BuildDrawList(list);
    ASSERT_TRUE(Font::Default().IsLoaded());
    // Five letters with four corners apiece; the bold tags are read as markup and give no glyphs.
    EXPECT_EQ(list.vertices.size(), 5u * 4u);  // the space draws nothing
    // Bold letters come from another atlas and a command holds one texture, so the change of
    // weight starts a second command.
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[0].texture, Font::Default().atlas());
    EXPECT_EQ(list.commands[1].texture, Font::DefaultBold().atlas());
    EXPECT_EQ(list.vertices[0].color, (Color32{0, 0, 0, 255}));
    Rect b = Bounds(list);
    Rect screen = RectTransform::Of(go).ScreenRect();
    EXPECT_GE(b.x, screen.x);
    EXPECT_LE(b.yMax(), screen.yMax() + 0.5f);
}

// A row scrolled half out of a masked window is cut at the window's edge (and only there takes
// touches); a row that opts out of the mask draws whole, and nested masks cut to their overlap.
TEST_F(DrawListTest, RectMasksClipTheirGraphicsToTheirScreenRectangle) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    // Spans x 340 to 740 and y 860 to 1060. The row is centred on the top edge and covers y 1010
    // to 1110, so a tap at 1040 is inside the window and one at 1080 is on the cut-off half.
    Image& window = MakeImage(canvas.transform(), "Window", {540, 960}, {400, 200});
    window.gameObject().AddComponent<RectMask>();
    Image& row = MakeImage(window.transform(), "Row", {200, 200}, {300, 100});  // top half outside
    Image& free = MakeImage(window.transform(), "Free", {200, 0}, {300, 100});
    free.SetMaskable(false);
    Frame();

    UiDrawList list;
    UiSystem::BuildDrawList(list);
    ASSERT_EQ(list.commands.size(), 2u);  // window and row share the clip; the free row has none
    ASSERT_TRUE(list.commands[0].clip.has_value());
    EXPECT_EQ(*list.commands[0].clip, (Rect{340, 860, 400, 200}));
    EXPECT_FALSE(list.commands[1].clip.has_value());

    std::vector<std::string> log;
    row.gameObject().AddComponent<uitest::Recorder>(log);
    Tap({540, 1040});  // on the row, inside the window
    Tap({540, 1080});  // on the row, above the window
    // One press in the log for two taps: hit testing respects the same clip as drawing.
    EXPECT_EQ(log, (std::vector<std::string>{"Row:Down", "Row:Up", "Row:Click"}));

    Image& inner = MakeImage(window.transform(), "Inner", {350, 100}, {200, 400});
    inner.gameObject().AddComponent<RectMask>();
    // Alone this mask covers x 590 to 790 and y 760 to 1160. The window trims it to x 740 and to y
    // 860 to 1060, and switching the window's mask off gives the full size back.
    EXPECT_EQ(RectMask::ClipFor(inner.gameObject()), (Rect{590, 860, 150, 200}));
    window.gameObject().GetComponent<RectMask>()->SetEnabled(false);
    EXPECT_EQ(RectMask::ClipFor(inner.gameObject()), (Rect{590, 760, 200, 400}));
}

TEST_F(DrawListTest, CanvasesDrawInSortingThenHierarchyOrderThroughEveryChange) {
    Canvas& a = MakeCanvas("A", 1);
    Canvas& b = MakeCanvas("B", 0);
    Canvas& c = MakeCanvas("C", 0);
    // Queries afresh on every call, so an order kept from before a change would show up as a wrong
    // string.
    auto order = [] {
        std::string names;
        for (Canvas* canvas : UiSystem::SortedCanvases()) names += canvas->gameObject().Name();
        return names;
    };
    EXPECT_EQ(order(), "BCA");
    a.SetSortingOrder(-1);
    EXPECT_EQ(order(), "ABC");
    // B and C share order 0, so their place among the siblings decides.
    c.transform().SetAsFirstSibling();
    EXPECT_EQ(order(), "ACB");
    // Hiding the object and disabling its canvas both take it off the list.
    c.gameObject().SetActive(false);
    EXPECT_EQ(order(), "AB");
    c.gameObject().SetActive(true);
    b.SetEnabled(false);
    EXPECT_EQ(order(), "AC");
    b.SetEnabled(true);
    // Nested under A it is part of A, unless it sorts on its own.
    b.gameObject().SetParent(&a.transform());
    EXPECT_EQ(order(), "AC");
    // Sorting on its own again, B ties with C at order 0. C is the first sibling, ahead of A and
    // what is nested in A, so C comes before B.
    b.SetOverrideSorting(true);
    EXPECT_EQ(order(), "ACB");
    GameObject::DestroyImmediate(&c.gameObject());
    EXPECT_EQ(order(), "AB");
    // Created last yet first in line, because -5 is the lowest order.
    Canvas& d = MakeCanvas("D", -5);
    EXPECT_EQ(order(), "DAB");
    Image& img = MakeImage(d.transform(), "Img", {10, 10}, {10, 10});
    // The other canvases hold no graphics, so this one image is the whole list, and disabling it
    // empties the list at the next query.
    ASSERT_EQ(UiSystem::GraphicsInDrawOrder().size(), 1u);
    img.SetEnabled(false);
    EXPECT_TRUE(UiSystem::GraphicsInDrawOrder().empty());
}
