#include "game/characters/RunnerFace.h"

#include <gtest/gtest.h>

#include "platform/texture/Texture2D.h"

namespace {

using CpiTemplate::Game::Scripts::Behaviours::RunnerFaceTexture;
using platform::Color;

TEST(RunnerFace, EachCallGetsItsOwnCopyOfTheFacePaintedForThatSkin) {
    const Color skin(1.0f, 0.84f, 0.7f, 1), other(0.4f, 0.3f, 0.2f, 1);
    auto first = RunnerFaceTexture(skin);
    auto second = RunnerFaceTexture(skin);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->GetPixels32(), second->GetPixels32());
    EXPECT_EQ(second->name(), "RunnerFace");

    // Painting on one runner's face leaves the next runner's face clean.
    const auto clean = second->GetPixel32(3, 3);
    first->SetPixel32(3, 3, {0, 255, 0, 255});
    EXPECT_EQ(RunnerFaceTexture(skin)->GetPixel32(3, 3), clean);

    // The skin shows away from the face; another skin gives another texture.
    auto tinted = RunnerFaceTexture(other);
    EXPECT_EQ(tinted->GetPixel32(0, 0), platform::Color32::From(other));
    EXPECT_NE(tinted->GetPixels32(), second->GetPixels32());
}

}  // namespace
