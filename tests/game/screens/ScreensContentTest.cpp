/*
 * Feeds faulty JSON to the loaders for leagues, screen tuning and country flags and compares the
 * error text they return. The league and flag loaders take a path, so their tests write into a
 * temporary directory, while the tuning parser takes parsed JSON and a name to put in front of its
 * messages. Failures come back in the result object and are read through Error().
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/screens/CountryFlagsContainer.h"
#include "game/screens/LeagueData.h"
#include "game/screens/ScreenAssets.h"
#include "game/screens/ScreensTuning.h"
#include "testsupport/tempdir/TempDir.h"

namespace {

// The failure's text is what the program shows: "file: field: reason".
TEST(ScreensContent, MalformedLeaguesNameFileFieldAndReason) {
    const testsupport::TempDir dir("leagues");
    const std::string file = dir.File("leagues.json");
    // Valid fields shared by the second case, where they are spliced between two literals so that
    // playerCount 1 is the only fault.
    const std::string league = R"("name":"Bronze","minProgress":1,"maxProgress":3)";
    struct Case {
        std::string json, error;
    };
    for (const Case& c : {
             Case{R"({"leagues":[]})", "leagues: expected a non-empty array"},
             Case{R"({"leagues":[{)" + league + R"(,"playerCount":1}]})", "leagues[0].playerCount: must be at least 2"},
             Case{R"({"leagues":[{"name":"","playerCount":9}]})", "leagues[0].name: expected a non-empty text"},
             Case{R"({"leagues":[{"name":"A","playerCount":9,"minProgress":4,"maxProgress":2}]})",
                  "leagues[0].maxProgress: must not be below minProgress"},
         }) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before LoadLeagues opens the file. Truncation removes the previous case's text.
        std::ofstream(file, std::ios::trunc) << c.json;
        EXPECT_EQ(CpiTemplate::ZephyrFakeLeaderboard::LoadLeagues(file).Error(), file + ": " + c.error) << c.json;
    }
    EXPECT_EQ(CpiTemplate::ZephyrFakeLeaderboard::LoadLeagues(dir.File("none.json")).Error(),
              dir.File("none.json") + ": cannot be opened");
}

TEST(ScreensContent, MalformedScreensTuningNamesFileFieldAndReason) {
    using Game::Scripts::UI::ParseScreensTuning;
    struct Case {
        const char* json;
        const char* error;
    };
    for (const Case& c : {
             Case{R"({"coinCount": 99})", "s.json: screens.coinCount: must be 1..40"},
             Case{R"({"multipliers": [2, 0]})", "s.json: screens.multipliers[1]: expected a whole number >= 1"},
             Case{R"({"palette": {"go": "#12345"}})",
                  "s.json: screens.palette.go: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", not \"#12345\""},
             Case{R"({"countdown": 3})", "s.json: screens.countdown: unknown field"},
         })
        EXPECT_EQ(ParseScreensTuning(nlohmann::json::parse(c.json), "s.json").Error(), c.error) << c.json;
    // Naming a single field is enough: the others may be left out without an error.
    auto fine = ParseScreensTuning(nlohmann::json::parse(R"({"coinCount": 12})"), "s.json");
    ASSERT_TRUE(fine.Ok()) << fine.Error();
    EXPECT_EQ(fine->coinCount, 12);
}

TEST(ScreensContent, AFlagThatCannotBeReadFailsTheTableWithItsFile) {
    const testsupport::TempDir dir("flags");
    const std::string file = dir.File("flags.json");
    // This table is well formed and only the picture it names is absent, so the error has to start
    // with the picture's path, not the table's.
    std::ofstream(file) << R"({"default": "flags/default.png", "flags": {"zz": "flags/no-such-flag.png"}})";
    auto loaded = CpiTemplate::ZephyrFakeLeaderboard::CountryFlagsContainer::Load(file);
    ASSERT_FALSE(loaded.Ok());
    const std::string missing = Game::Scripts::UI::ScreenAssets::Root() + "/flags/no-such-flag.png: png: ";
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. The reason after "png: " is left open.
    EXPECT_EQ(loaded.Error().rfind(missing, 0), 0u) << loaded.Error();

    std::ofstream(file, std::ios::trunc) << R"({"default": "flags/default.png", "flags": {"zz": 3}})";
    EXPECT_EQ(CpiTemplate::ZephyrFakeLeaderboard::CountryFlagsContainer::Load(file).Error(),
              file + ": flags.zz: expected a file name");
    // The asset cache is static, so it is emptied to keep pictures loaded here out of later tests.
    Game::Scripts::UI::ScreenAssets::ClearCache();
}

}  // namespace
