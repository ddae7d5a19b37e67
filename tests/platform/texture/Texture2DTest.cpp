/*
 * Checks that textures sharing pixels after Clone behave as independent copies. The first test
 * runs a table of write operations against both the source and the clone, and looks at the side
 * that was not written. The second takes clones at different moments and expects each to hold the
 * pixels of its own moment plus its own later writes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/texture/Texture2D.h"

using namespace platform;

namespace {
const Color32 kRed{255, 0, 0, 255};
const Color32 kBlue{0, 0, 255, 255};
}  // namespace

// A clone shares its source's pixels: every way of writing to either side must leave the other
// as it was.
TEST(Texture2D, AClonesPixelsStayApartFromEveryLaterWriteOnEitherSide) {
    struct Case {
        std::string name;
        std::function<void(Texture2D&)> write;
    };
    // Each write must turn pixel (1, 1) blue, since one shared check reads it afterwards. In a 4
    // wide texture that is index 1 * 4 + 1 = 5, and the 2 by 2 resize still contains it.
    const std::vector<Case> cases = {
        {"SetPixel32", [](Texture2D& t) { t.SetPixel32(1, 1, kBlue); }},
        {"SetPixels32", [](Texture2D& t) { t.SetPixels32(std::vector<Color32>(16, kBlue)); }},
        {"MutablePixels", [](Texture2D& t) { t.MutablePixels()[5] = kBlue; }},
        {"Fill", [](Texture2D& t) { t.Fill(kBlue); }},
        {"Resize", [](Texture2D& t) { t.Resize(2, 2, kBlue); }},
    };
    for (const Case& c : cases) {
        for (bool writeClone : {false, true}) {
            SCOPED_TRACE(c.name + (writeClone ? " on the clone" : " on the source"));
            // A fresh pair for every run, so that sharing is in place when the write happens and
            // no earlier write has already split the two.
            Texture2D source(4, 4, kRed);
            auto clone = source.Clone();
            Texture2D& written = writeClone ? *clone : source;
            const Texture2D& kept = writeClone ? source : *clone;
            c.write(written);
            EXPECT_EQ(kept.GetPixels32(), std::vector<Color32>(16, kRed));
            EXPECT_EQ(written.GetPixel32(1, 1), kBlue);
        }
    }
}

TEST(Texture2D, ACloneOfACloneKeepsThePixelsOfItsTime) {
    Texture2D source(2, 1, kRed);
    auto first = source.Clone();
    source.SetPixel32(0, 0, kBlue);
    auto second = source.Clone();
    // At this point source and second are both blue, red. Writing the older clone must change
    // neither of them.
    first->SetPixel32(1, 0, kBlue);
    EXPECT_EQ(second->GetPixels32(), (std::vector<Color32>{kBlue, kRed}));
    EXPECT_EQ(first->GetPixels32(), (std::vector<Color32>{kRed, kBlue}));
    EXPECT_EQ(source.GetPixels32(), (std::vector<Color32>{kBlue, kRed}));
}
