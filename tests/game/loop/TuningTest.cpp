/*
 * Checks that the shipped tuning file loads and that a faulty one is refused with a message naming
 * the file, the field and the reason. The faulty files are made by changing one thing in the
 * shipped JSON and parsing the text from memory, so they follow the real file as it grows.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/config/Tuning.h"

using nlohmann::json;

namespace {

// Read anew on each call, so a case never sees another case's change.
json ShippedTuning() {
    std::ifstream in("assets/config/tuning.json");
    return json::parse(in);
}

TEST(Tuning, TheShippedFileReads) {
    auto loaded = game::LoadTuning("assets/config/tuning.json");
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    // The value is only reached once the load is known to have succeeded.
    const game::Tuning& t = *loaded;
    EXPECT_GE(t.levels.size(), 6u);
    EXPECT_EQ(t.bots.size(), 3u);
    EXPECT_FLOAT_EQ(t.player.miniGameValues.At(CpiTemplate::Game::Scripts::Behaviours::MiniGameType::Run), 9.0f);
    EXPECT_GT(t.crossfadeIn, 0.0f);
}

TEST(Tuning, AMissingOrBadFieldNamesFileFieldAndReason) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* field;
        const char* reason;
    };
    // The field is the full path as reported, with list positions in brackets, while the reason is
    // just a fragment of the message. The file is valid before the change, so the change alone
    // explains the error.
    const Case cases[] = {
        {"missing level list", [](json& j) { j.erase("levels"); }, "levels", "is missing"},
        {"empty level list", [](json& j) { j["levels"] = json::array(); }, "levels", "at least 1"},
        {"path in a level name", [](json& j) { j["levels"][1] = "../secret"; }, "levels[1]", "letters, digits"},
        {"level twice", [](json& j) { j["levels"][2] = j["levels"][0]; }, "levels[2]", "listed twice"},
        {"text for a number", [](json& j) { j["crossfade"]["in"] = "fast"; }, "crossfade.in", "expected a number"},
        {"negative time", [](json& j) { j["crossfade"]["out"] = -1; }, "crossfade.out", "between"},
        {"missing mini-game", [](json& j) { j["runners"]["bots"][1]["miniGameValues"].erase("Swim"); },
         "runners.bots[1].miniGameValues.Swim", "is missing"},
        {"bad colour", [](json& j) { j["runners"]["player"]["color"] = "blue"; }, "runners.player.color", "#RRGGBB"},
        {"misspelt key", [](json& j) { j["countdownStrat"] = 3; }, "countdownStrat", "not a known field"},
        {"fraction for a count", [](json& j) { j["countdownStart"] = 2.5; }, "countdownStart", "whole number"},
        {"short vector",
         [](json& j) {
             j["camera"]["offset"] = json::array({0, 1});
         },
         "camera.offset", "[x, y, z]"},
    };
    for (const auto& c : cases) {
        json j = ShippedTuning();
        c.change(j);
        // The second argument is the name to show in messages; nothing is read from disk under it.
        auto parsed = game::ParseTuning(j.dump(), "tuning.json");
        ASSERT_FALSE(parsed.Ok()) << c.what << ": accepted";
        // "file: field: reason"
        const std::string prefix = std::string("tuning.json: ") + c.field + ": ";
        // The colon after the field makes the match exact: an error on "levels[1]" would not pass
        // for "levels".
        EXPECT_EQ(parsed.Error().substr(0, prefix.size()), prefix) << c.what << ": " << parsed.Error();
        // The search starts behind the prefix, so words in the field's own path cannot count as
        // the reason.
        EXPECT_NE(parsed.Error().find(c.reason, prefix.size()), std::string::npos) << c.what << ": " << parsed.Error();
    }
}

TEST(Tuning, UnreadableOrBrokenFilesAreReported) {
    EXPECT_EQ(game::LoadTuning("assets/config/no-such-file.json").Error(),
              "assets/config/no-such-file.json: cannot be read");
    auto broken = game::ParseTuning("{\"levels\": [", "broken.json");
    ASSERT_FALSE(broken.Ok());
    // A match at position 0 means the message starts this way. The rest is the parser's own
    // wording and is left unchecked.
    EXPECT_EQ(broken.Error().rfind("broken.json: is not valid JSON: ", 0), 0u) << broken.Error();
}

}  // namespace
