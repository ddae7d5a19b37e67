/*
 * Checks the skin data that ships with the game: the committed catalogue must equal what the
 * generator draws, broken catalogues must be refused with a precise error, and the canvas unlock
 * levels must open in the intended steps. The loaders return a result that holds either a value or
 * an error text, and the tests look at both sides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "game/config/Tuning.h"
#include "game/painting/PaintingScene.h"
#include "game/painting/SkinCatalogue.h"
#include "testsupport/tempdir/TempDir.h"
#include "tools/skingen/SkinDesigns.h"

using namespace CpiTemplate::Game::Scripts::Behaviours;

namespace {
// Falls back to the current directory when the variable is not set.
std::string SourceDir() {
    const char* dir = std::getenv("INKSTRIDE_SOURCE_DIR");
    return dir ? dir : ".";
}
}  // namespace

TEST(SkinCatalogue, CommittedCatalogueCoversEveryBodyPartAndMatchesTheGenerator) {
    auto loaded = game::LoadSkinCatalogue(SourceDir() + "/assets/skins/catalogue.json");
    // Must stop the test here, since the result is dereferenced on the next line.
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    const game::SkinCatalogue& catalogue = *loaded;
    const auto designs = skingen::Designs();
    // Entries and designs are paired by index below, so both the length and the order have to
    // agree.
    ASSERT_EQ(catalogue.entries.size(), designs.size());
    std::map<BodyPartType, std::set<MiniGameType>> bonuses;
    bool wheelRun = false;
    for (size_t i = 0; i < designs.size(); ++i) {
        const auto& e = catalogue.entries[i];
        EXPECT_EQ(e.data->Name, designs[i].name);
        for (MiniGameType t : e.data->BonusTypes) bonuses[e.data->PartType].insert(t);
        const bool run = std::find(e.data->BonusTypes.begin(), e.data->BonusTypes.end(), MiniGameType::Run) !=
                         e.data->BonusTypes.end();
        // Both conditions must hold for the same entry; a Run part without a wheel and a wheel
        // without Run do not add up.
        wheelRun = wheelRun || (run && e.wheel);
        // The committed PNG is what the generator draws today.
        EXPECT_EQ(e.data->PaintingTexture->GetPixels32(), skingen::Draw(designs[i])->GetPixels32()) << designs[i].name;
        const auto opaque = std::count_if(e.data->PaintingTexture->GetPixels32().begin(),
                                          e.data->PaintingTexture->GetPixels32().end(), [](auto c) { return c.a > 0; });
        // The limit is 3276 after integer division, so a silhouette needs at least 3277 opaque
        // pixels, about 5% of the image.
        EXPECT_GT(opaque, 256 * 256 / 20) << e.data->Name;
    }
    // Run is left out because only one wheeled Run part is required, not one per body part.
    // Indexing the map creates an empty set for a missing body part, so the failure names it.
    for (BodyPartType b : BodyParts)
        for (MiniGameType m : {MiniGameType::Swim, MiniGameType::Climb, MiniGameType::Hit, MiniGameType::Lift})
            EXPECT_TRUE(bonuses[b].count(m)) << BodyPartName(b) << " lacks " << MiniGameName(m);
    EXPECT_TRUE(wheelRun);
}

TEST(SkinCatalogue, MalformedCatalogueNamesFileAndField) {
    const testsupport::TempDir dir("skins");
    const std::string file = dir.File("catalogue.json");
    struct Case {
        std::string json, field;
    };
    // A valid set of fields, so that the silhouette is the only thing wrong in the cases that
    // append to it.
    const std::string ok = R"("name":"A","bodyPart":"Head","bonusTypes":["Swim"],"model":"box","color":"#112233")";
    for (const Case& c : {Case{R"({"parts":[{"bodyPart":"Head"}]})", "parts[0].name"},
                          Case{R"({"parts":[{)" + ok + R"(,"silhouette":"../../etc/x.png"}]})", "parts[0].silhouette"},
                          Case{R"({"parts":[{)" + ok + R"(,"silhouette":"missing.png"}]})", "parts[0].silhouette"},
                          Case{R"({"parts":[{"name":"A","bodyPart":"Tail"}]})", "parts[0].bodyPart"}}) {
        // The temporary stream truncates the old file and closes at the end of this statement, so
        // the loader reads just the current case.
        std::ofstream(file) << c.json;
        auto loaded = game::LoadSkinCatalogue(file);
        ASSERT_FALSE(loaded.Ok()) << c.json;
        // Finding the prefix at position 0 is a starts-with test. The error must begin with the
        // path and the field, as in "catalogue.json: parts[0].name: " after the directory; the
        // wording that follows is free.
        EXPECT_EQ(loaded.Error().rfind(file + ": " + c.field + ": ", 0), 0u) << loaded.Error();
    }
}

TEST(SkinCatalogue, AuthoredUnlockLevelsOpenTwoCanvasesAtLevelOneAndAllByLevelFour) {
    auto levels = game::DefaultCanvasUnlockLevels();
    ASSERT_EQ(levels.size(), 5u);
    EXPECT_EQ(std::count_if(levels.begin(), levels.end(), [](auto& p) { return p.second == 1; }), 2);
    EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](auto& p) { return p.second <= 4; }));
    // Body parts are given by name and looked up by enum; an unknown name or a level below 1 gives
    // an error instead of a map.
    EXPECT_EQ(game::CanvasUnlockLevelsFrom({{"LeftLeg", 2}}, "t.json").Value()[BodyPartType::LeftLeg], 2);
    EXPECT_EQ(game::CanvasUnlockLevelsFrom({{"Tail", 2}}, "t.json").Error(),
              "t.json: canvasUnlockLevels.Tail: is not a body part");
    EXPECT_EQ(game::CanvasUnlockLevelsFrom({{"Head", 0}}, "t.json").Error(),
              "t.json: canvasUnlockLevels.Head: must be 1 or more");
}
