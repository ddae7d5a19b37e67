/*
 * Holds the shipped level files to three standards: the validator accepts them, they equal what
 * the generator makes from its descriptions, and their estimated race times stay in range. The
 * fixture loads the tuning and the descriptions through relative paths, so the tests need the
 * repository root as working directory. One test breaks copies of a good level in a temporary
 * resource root to see how the validator reports them, and the last one feeds bad descriptions to
 * the generator's parser without the fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "game/config/Tuning.h"
#include "game/loop/LevelValidation.h"
#include "game/scene/GameComponents.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Prefab.h"
#include "testsupport/tempdir/TempDir.h"
#include "tools/levelgen/LevelGenerator.h"

using nlohmann::json;

namespace {

// Rekeys a runner's speeds from the mini-game enum to the mini-game's name, the form in which
// EstimateRaceSeconds is given them.
std::map<std::string, float> Values(const game::RunnerTuning& runner) {
    std::map<std::string, float> out;
    for (const auto& [type, value] : runner.miniGameValues)
        out[std::string(CpiTemplate::Game::Scripts::Behaviours::MiniGameName(type))] = value;
    return out;
}

class LevelContent : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameComponents();
        tuning = game::LoadTuning("assets/config/tuning.json").Value();
        descriptions = levelgen::LoadDescriptions("tools/levelgen/levels.json").Value();
    }
    // Constructed with the fixture, so it exists before SetUp runs. Its scene is the one whose
    // root count is checked after validation.
    platform::Engine engine;
    game::Tuning tuning;
    std::vector<levelgen::LevelDescription> descriptions;
};

TEST_F(LevelContent, EveryListedLevelKeepsTheLevelLayout) {
    ASSERT_GE(tuning.levels.size(), 6u);
    // Names are bare: "Meadow" stands for Level_Meadow.json.
    for (const auto& name : tuning.levels) EXPECT_NO_THROW(Game::Scripts::ValidateLevel(name)) << name;
    // The check leaves nothing behind.
    EXPECT_EQ(engine.scene().RootCount(), 0u);
}

TEST_F(LevelContent, TheCommittedLevelsAreTheGeneratorsOutput) {
    std::set<std::string> described;
    for (const auto& desc : descriptions) {
        described.insert(desc.name);
        std::ifstream in("assets/levels/Level_" + desc.name + ".json");
        // Stops the test here, because parsing a stream that failed to open would throw instead of
        // naming the level.
        ASSERT_TRUE(in) << desc.name << " was not generated; run levelgen";
        json committed = json::parse(in);
        // The generated level is written out and parsed again so that its numbers have been
        // through text like those in the file. The comparison is on JSON values, so indentation in
        // the committed file does not matter.
        EXPECT_EQ(committed, json::parse(levelgen::GenerateLevel(desc).dump()))
            << "Level_" << desc.name << ".json is stale; run levelgen";
    }
    // Covers the opposite direction: a level added to the tuning by hand needs a description too.
    // A description that the tuning does not list is allowed.
    for (const auto& name : tuning.levels) EXPECT_TRUE(described.count(name)) << name << " has no description";
}

TEST_F(LevelContent, LevelsTogetherUseEveryMiniGameAndEachHasSeparatorAndBrickWall) {
    std::set<std::string> used;
    for (const auto& desc : descriptions) {
        // These two start again for each level, while the set of used types grows across them all.
        // A level may therefore leave out Climb or Lift, but not a separator or a Hit section.
        bool separator = false, bricks = false;
        for (const auto& s : desc.sections) {
            used.insert(s.type);
            separator = separator || s.separator;
            bricks = bricks || s.type == "Hit";
        }
        EXPECT_TRUE(separator) << desc.name;
        EXPECT_TRUE(bricks) << desc.name;
    }
    // Equality works both ways: a type that no level uses fails, and so does a sixth type that is
    // not added here.
    EXPECT_EQ(used, (std::set<std::string>{"Run", "Swim", "Climb", "Hit", "Lift"}));
}

TEST_F(LevelContent, ARaceTakesTwentyToFortySecondsAtThePlayersBaseSpeeds) {
    // A brick wall takes one blow per swing of about 0.6 s.
    for (const auto& desc : descriptions) {
        float seconds = levelgen::EstimateRaceSeconds(desc, Values(tuning.player), 0.6f);
        EXPECT_GE(seconds, 20.0f) << desc.name;
        EXPECT_LE(seconds, 40.0f) << desc.name;
        // Bots are held to the same limits, so slowing one bot in the tuning can fail this test
        // without any level having changed.
        for (const auto& bot : tuning.bots) {
            float botSeconds = levelgen::EstimateRaceSeconds(desc, Values(bot), 0.6f);
            EXPECT_GE(botSeconds, 20.0f) << desc.name << " " << bot.name;
            EXPECT_LE(botSeconds, 40.0f) << desc.name << " " << bot.name;
        }
    }
}

TEST_F(LevelContent, ABrokenLevelNamesTheFileTheFieldAndTheReason) {
    std::ifstream in("assets/levels/Level_Meadow.json");
    json level = json::parse(in);
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* field;  // a fragment of the reported field
    };
    // Each change addresses Meadow by position: child 4 is the finish, the last child holds the
    // sections, and sections 1 and 3 are Swim and Hit. Reordering Meadow's description or the
    // generator's output means updating these indices.
    const Case cases[] = {
        {"missing spawn field", [](json& j) { j["components"][0].erase("playerSpawnPoint"); }, "playerSpawnPoint"},
        {"spawn path to nothing", [](json& j) { j["components"][0]["botSpawnPoints"][1] = "Spawns/Nobody"; },
         "botSpawnPoints"},
        {"unknown mini-game", [](json& j) { j["components"][0]["miniGameTags"][0]["type"] = "Fly"; }, "type"},
        {"bad collider size", [](json& j) { j["children"][0]["children"][0]["components"][0]["size"] = "big"; },
         "size"},
        {"sections not last", [](json& j) { std::swap(j["children"][0], j["children"].back()); }, "children"},
        {"section without trigger", [](json& j) { j["children"].back()["children"][1]["children"].erase(0); },
         "Section1_Swim"},
        {"Hit section without walls",
         [](json& j) {
             // The first two children stay and the walls after them go. BrickWall1 is child 3, as
             // the next case shows, so the walls start at child 2.
             auto& hit = j["children"].back()["children"][3]["children"];
             hit.erase(hit.begin() + 2, hit.end());
         },
         "Section3_Hit"},
        {"wall without bricks",
         [](json& j) { j["children"].back()["children"][3]["children"][3]["children"] = json::array(); },
         "Section3_Hit/BrickWall1"},
        {"finish armed from the start", [](json& j) { j["children"][4]["components"][1]["enabled"] = true; }, "Finish"},
    };
    const testsupport::TempDir tempDir("levels");
    const std::string dir = tempDir.String();
    std::filesystem::create_directories(dir + "/levels");
    // From here on levels are looked up below the temporary directory. Meadow was read before
    // this, through a plain file stream.
    platform::Resources::SetRoot(dir);
    for (const auto& c : cases) {
        json broken = level;
        c.change(broken);
        // The unnamed stream is closed at the end of this statement, so the whole file is on disk
        // before the validator opens it.
        std::ofstream(dir + "/levels/Level_Broken.json") << broken.dump();
        // Each case reuses the same file name, so a cached copy would let the previous case's
        // level be validated again.
        platform::Resources::ClearCache();
        try {
            Game::Scripts::ValidateLevel("Broken");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const platform::PrefabError& e) {
            // A different exception type is not caught here and fails the test by escaping.
            EXPECT_NE(e.File().find("Level_Broken.json"), std::string::npos) << c.what;
            EXPECT_NE(e.Field().find(c.field), std::string::npos) << c.what << ": " << e.what();
        }
    }
    EXPECT_THROW(Game::Scripts::ValidateLevel("Missing"), platform::PrefabError);
    // The root and the cache are shared by the whole process and must be put back for later tests.
    // The checks above are non-fatal, so a failing case still gets here.
    platform::Resources::SetRoot("");
    platform::Resources::ClearCache();
}

TEST(LevelDescriptions, AMalformedDescriptionSaysWhichLevelAndWhat) {
    // Left open after the "sections" key: each case appends its own array and then closes the
    // level, the list and the document.
    const std::string level =
        R"({"name":"A","sky":["#000000","#ffffff"],"ground":"#111111","walls":"#222222","sections":)";
    struct Case {
        std::string json, error;
    };
    // Each case has one thing wrong. Length 4 is below the minimum of 8, while the other two use 9
    // so that the length check passes and the type or the first section is what gets reported.
    for (const Case& c : {
             Case{R"({"levels":[)" + level + R"([{"type":"Run","length":4}]}]})",
                  "A: sections are at least 8 units long"},
             Case{R"({"levels":[)" + level + R"([{"type":"Fly","length":9}]}]})", "A: unknown section type Fly"},
             Case{R"({"levels":[)" + level + R"([{"type":"Swim","length":9}]}]})", "A: a track starts with a Run"},
         })
        EXPECT_EQ(levelgen::ParseDescriptions(c.json).Error(), c.error) << c.json;
    // The JSON reader's own message names a missing key.
    EXPECT_NE(levelgen::ParseDescriptions(R"({"levels":[{"name":"A"}]})").Error().find("sky"), std::string::npos);
    EXPECT_EQ(levelgen::LoadDescriptions("no/such/levels.json").Error(), "cannot read no/such/levels.json");
}

}  // namespace
