/*
 * Checks a texture component that can be painted on, cleared and copied, and the list of those
 * currently active. The first test paints, takes a copy, clears and compares pixels to show which
 * textures share content. The second switches objects and components off and destroys them,
 * following the list through each change. An Engine is created first in both, before the game
 * objects.
 */
#include <gtest/gtest.h>

#include "platform/paint/PaintableTexture.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

TEST(PaintableTexture, ClearRestoresTheInitialContentAndCopiesAreIndependent) {
    Engine engine;
    Texture2D initial(8, 8, {10, 20, 30, 255});
    // One odd pixel makes the start content uneven, so a clear that merely filled the texture with
    // a single colour would fail the comparison.
    initial.SetPixel32(1, 1, {200, 0, 0, 255});
    auto& go = GameObject::Create("Canvas");
    auto& renderer = go.AddComponent<MeshRenderer>(PrimitiveType::Quad);
    auto& paint = go.AddComponent<PaintableTexture>(initial);
    EXPECT_EQ(renderer.material().mainTexture, paint.texture());

    // The position is a fraction of the size: 0.5 * 8 = 4, so pixel (4, 4) lies within the radius
    // of 2.
    paint.PaintDab({0.5f, 0.5f}, Brush{2, {0, 255, 0, 255}});
    auto copy = paint.GetReadableCopy();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, paint.texture());
    EXPECT_EQ(copy->GetPixel32(4, 4), (Color32{0, 255, 0, 255}));

    const uint64_t revision = paint.texture()->Revision();
    paint.Clear();
    EXPECT_EQ(paint.texture()->GetPixels32(), initial.GetPixels32());
    EXPECT_GT(paint.texture()->Revision(), revision);
    // The copy kept what was painted.
    EXPECT_EQ(copy->GetPixel32(4, 4), (Color32{0, 255, 0, 255}));
    // Each call makes a new texture; level 1 is half the size.
    EXPECT_NE(paint.GetReadableCopy(), paint.GetReadableCopy());
    EXPECT_EQ(paint.GetReadableCopy(1)->width(), 4);
    EXPECT_FALSE(paint.GetReadableCopy(-1));
}

TEST(PaintableTexture, RegistryListsOnlyActiveEnabledTexturesAndClearsThemAll) {
    Engine engine;
    auto& a = GameObject::Create("A").AddComponent<PaintableTexture>(4, 4);
    auto& bObject = GameObject::Create("B");
    auto& b = bObject.AddComponent<PaintableTexture>(4, 4);
    EXPECT_EQ(PaintableTexture::ActiveTextures(), (std::vector<PaintableTexture*>{&a, &b}));

    // A radius of 8 around the middle covers the whole 4 x 4 texture, so pixel (2, 2) is painted
    // in both.
    a.PaintDab({0.5f, 0.5f}, Brush{8, {1, 1, 1, 255}});
    b.PaintDab({0.5f, 0.5f}, Brush{8, {1, 1, 1, 255}});
    bObject.SetActive(false);
    EXPECT_EQ(PaintableTexture::ActiveTextures(), (std::vector<PaintableTexture*>{&a}));
    PaintableTexture::ClearAllActive();
    EXPECT_EQ(a.texture()->GetPixel32(2, 2).a, 0);
    EXPECT_EQ(b.texture()->GetPixel32(2, 2).a, 255);  // inactive: left alone

    a.SetEnabled(false);
    EXPECT_TRUE(PaintableTexture::ActiveTextures().empty());
    // Destroyed while already off the list; the references a and b mustn't be used after this.
    GameObject::DestroyImmediate(&a.gameObject());
    GameObject::DestroyImmediate(&bObject);
    EXPECT_TRUE(PaintableTexture::ActiveTextures().empty());
}
