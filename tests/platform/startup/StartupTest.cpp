/*
 * Covers what a program settles at startup: display settings read from a JSON file, command line
 * flags, and the choice of data folder. Loading gives either settings or an error text that names
 * the file and, for a bad field, its key. Parsing gives an exit code when the program should stop
 * and nullopt when it should go on. The last test combines both sources, and changes an
 * environment variable that it must put back.
 */
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <CLI/CLI.hpp>

#include "platform/startup/DisplaySettings.h"
#include "platform/startup/StartupFlags.h"
#include "testsupport/tempdir/TempDir.h"

namespace {

TEST(DisplaySettings, ReadTheProgramsKeysAndNameTheFileAndKeyOfABadOne) {
    const testsupport::TempDir dir("display");
    const std::string file = dir.File("settings.json");
    // The temporary stream closes at the end of the statement, so the whole text is on disk before
    // the load below reads it.
    std::ofstream(file) << R"({"windowWidth": 720, "dataDir": "/tmp/run", "trackerUrl": "https://x/tracker"})";
    auto read = platform::LoadDisplaySettings(file);
    ASSERT_TRUE(read.Ok()) << read.Error();
    EXPECT_EQ(read->windowWidth, 720);
    // The file leaves windowHeight out, so the built-in value comes back; an empty path, further
    // down, gives built-in values for the whole set.
    EXPECT_EQ(read->windowHeight, 960);
    EXPECT_EQ(read->dataDir, "/tmp/run");
    EXPECT_EQ(platform::LoadDisplaySettings("")->windowWidth, 540);

    struct Case {
        const char* json;
        std::string error;
    };
    for (const Case& c : {
             // 63 is one below the lowest accepted size. A value of the wrong type gets the same
             // message as one out of range.
             Case{R"({"windowHeight": 63})", "field 'windowHeight': expected a whole number of pixels from 64 to 8192"},
             Case{R"({"windowWidth": "wide"})",
                  "field 'windowWidth': expected a whole number of pixels from 64 to 8192"},
             Case{R"({"dataDir": ""})", "field 'dataDir': expected a folder path"},
             Case{"[1]", "expected a JSON object"},
         }) {
        std::ofstream(file, std::ios::trunc) << c.json;
        EXPECT_EQ(platform::LoadDisplaySettings(file).Error(), file + ": " + c.error) << c.json;
    }
    EXPECT_EQ(platform::LoadDisplaySettings(dir.File("none.json")).Error(), dir.File("none.json") + ": cannot be read");
}

// Parses the arguments the way a program does; none when it would go on.
std::optional<int> Parse(std::vector<std::string> args, platform::StartupFlags& flags) {
    CLI::App cli{"test"};
    platform::AddStartupFlags(cli, flags);
    // Parsers take argv[0] as the program's name. The insert must come before the pointers are
    // gathered, because it can move the strings they point into.
    args.insert(args.begin(), "program");
    std::vector<char*> argv;
    argv.reserve(args.size());
    for (auto& a : args) argv.push_back(a.data());
    return platform::ParseCommandLine(cli, static_cast<int>(argv.size()), argv.data(), flags);
}

TEST(StartupFlags, ParseTheSharedFlagsAndStopOnConflictsHelpAndUnknownFlags) {
    platform::StartupFlags flags;
    EXPECT_EQ(Parse({"--offscreen", "--offline", "--data-dir", "d", "--screenshot-dir", "s"}, flags), std::nullopt);
    EXPECT_EQ(flags.Mode(), platform::RenderMode::Offscreen);
    EXPECT_TRUE(flags.offline);
    EXPECT_EQ(flags.dataDir, "d");
    EXPECT_EQ(flags.screenshotDir, "s");

    // Every parse gets its own flags, so values set by an earlier command line cannot cause or
    // hide a conflict.
    platform::StartupFlags both;
    EXPECT_EQ(Parse({"--headless", "--offscreen"}, both), 2);
    platform::StartupFlags help;
    EXPECT_EQ(Parse({"--help"}, help), 0);
    platform::StartupFlags unknown;
    // value_or(0) turns "go on" into 0, so the check fails both when parsing continues and when it
    // stops with a success code.
    EXPECT_NE(Parse({"--bogus"}, unknown).value_or(0), 0);
    platform::StartupFlags missing;
    EXPECT_NE(Parse({"--config", "/no/such/settings.json"}, missing).value_or(0), 0);
}

TEST(StartupFlags, TheDataFolderIsTheFlagElseTheSettingsElseTheUsersDefault) {
    platform::StartupFlags flags;
    platform::DisplaySettings settings;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. The optional
    // keeps "unset" apart from "set but empty" for the restore at the end.
    const std::optional<std::string> saved = xdg ? std::optional<std::string>(xdg) : std::nullopt;
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(platform::DataDirFor(flags, settings, "app"), "/data/app");
    // Sources are added from weakest to strongest and the earlier ones stay set, so each check
    // shows the newer one winning.
    settings.dataDir = "/from/settings";
    EXPECT_EQ(platform::DataDirFor(flags, settings, "app"), "/from/settings");
    flags.dataDir = "/from/flag";
    EXPECT_EQ(platform::DataDirFor(flags, settings, "app"), "/from/flag");
    if (saved)
        ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
