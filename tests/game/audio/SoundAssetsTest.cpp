/*
 * Guards the sound files and the table that maps cues to them. The committed files must match the
 * generator byte for byte, the rendered sounds must be loud enough and end cleanly, and the table
 * loader must accept the committed table and refuse broken ones with an error that names the
 * place. The sounds are compared as raw WAV bytes, without a decoder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/audio/SoundTable.h"
#include "game/config/Tuning.h"
#include "platform/scene/Prefab.h"
#include "testsupport/tempdir/TempDir.h"
#include "tools/soundgen/SoundDesigns.h"

namespace {

// Without the variable the paths are relative, so the tests then have to run from the source root.
std::string SourceDir() {
    const char* dir = std::getenv("INKSTRIDE_SOURCE_DIR");
    return dir ? dir : ".";
}

// A file that cannot be opened gives an empty vector, which shows up as a failed comparison under
// the sound's name.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Samples are 16-bit, low byte first, after a 44-byte header. Sample 1 sits at bytes 46 and 47,
// and the bytes 0x18 0xFC give 0xFC18, which the cast turns into -1000.
int16_t SampleAt(const std::vector<uint8_t>& wav, size_t i) {
    return static_cast<int16_t>(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8));
}

}  // namespace

TEST(SoundAssets, CommittedSoundsAreWhatTheGeneratorMakesFromItsSeed) {
    for (const auto& design : soundgen::Designs()) {
        const auto committed = ReadBytes(SourceDir() + "/assets/sounds/" + design.name + ".wav");
        EXPECT_EQ(committed, soundgen::Render(design, soundgen::DefaultSeed)) << design.name;
    }
    // The seed matters for every sound with noise in it.
    const auto& brick = soundgen::Designs()[9];
    ASSERT_EQ(brick.name, "brick_break");
    EXPECT_NE(soundgen::Render(brick, soundgen::DefaultSeed), soundgen::Render(brick, soundgen::DefaultSeed + 1));
}

TEST(SoundAssets, LoopsRunOnWithoutASeamAndOneShotsEndInSilence) {
    for (const auto& design : soundgen::Designs()) {
        const auto wav = soundgen::Render(design, soundgen::DefaultSeed);
        const size_t n = (wav.size() - 44) / 2;
        ASSERT_GT(n, 100u) << design.name;
        int peak = 0;
        for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(static_cast<int>(SampleAt(wav, i))));
        // A 16-bit sample peaks at 32767, so a sound has to reach about half of full scale.
        EXPECT_GT(peak, 16000) << design.name << " is too quiet";
        const int last = SampleAt(wav, n - 1);
        if (design.loop) {
            // The step from the last sample to the first is no bigger than steps inside the loop.
            int largestStep = 0;
            for (size_t i = 1; i < n; ++i)
                largestStep = std::max(largestStep, std::abs(SampleAt(wav, i) - SampleAt(wav, i - 1)));
            EXPECT_LE(std::abs(SampleAt(wav, 0) - last), largestStep) << design.name;
        } else {
            // The last sample has to be within about 0.6 percent of full scale, since a jump from
            // there to silence is heard as a click.
            EXPECT_LT(std::abs(last), 200) << design.name << " ends in a click";
        }
    }
}

TEST(SoundTable, CommittedTableNamesEveryCueWithASoundOfTheGenerator) {
    auto loaded = game::LoadSoundTable(game::DefaultSoundTablePath());
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    const game::SoundTable& table = *loaded;
    std::vector<std::string> made;
    for (const auto& d : soundgen::Designs()) made.push_back(d.name + ".wav");
    for (size_t i = 0; i < game::SoundCueNames.size(); ++i) {
        const auto& entry = table.entries[i];
        // Only the file name is compared, because the generator's names carry no folder.
        const std::string file = std::filesystem::path(entry.file).filename().string();
        EXPECT_NE(std::find(made.begin(), made.end(), file), made.end()) << game::SoundCueNames[i] << ": " << file;
        EXPECT_GT(entry.volume, 0) << game::SoundCueNames[i];
    }
    EXPECT_TRUE(table[game::SoundCue::MusicPainting].music);
    EXPECT_TRUE(table[game::SoundCue::MusicRace].music);
    EXPECT_TRUE(table[game::SoundCue::PaintLoop].loop);
    EXPECT_TRUE(table[game::SoundCue::Climb].loop);
}

TEST(SoundTable, MalformedTableNamesFileAndField) {
    const testsupport::TempDir dir("sounds");
    const std::string file = dir.File("sounds.json");
    // Every cue but the one a case spoils is fine.
    auto table = [](const std::string& cue, const std::string& entry) {
        std::string json = "{\"cues\":{";
        for (auto name : game::SoundCueNames) {
            json +=
                "\"" + std::string(name) + "\":" + (name == cue ? entry : std::string(R"({"file":"tap.wav"})")) + ",";
        }
        // Replaces the comma after the last cue with the brace that closes the cues, and the
        // return adds the outer one.
        json.back() = '}';
        return json + "}";
    };
    struct Case {
        std::string json, field;
    };
    for (const Case& c : {
             Case{"[]", "cues"},
             Case{R"({"cues":{"Bell":{"file":"tap.wav"}}})", "cues.Bell"},
             Case{R"({"cues":{}})", "cues.ButtonTap"},
             Case{table("Win", R"({"volume":1})"), "cues.Win.file"},
             Case{table("Win", R"({"file":"../config/tuning.json"})"), "cues.Win.file"},
             Case{table("Win", R"({"file":"/etc/passwd"})"), "cues.Win.file"},
             Case{table("Win", R"({"file":"nothere.wav"})"), "cues.Win.file"},
             Case{table("Win", R"({"file":"win.wav","volume":1.5})"), "cues.Win.volume"},
             Case{table("Win", R"({"file":"win.wav","pitchVariation":-0.1})"), "cues.Win.pitchVariation"},
             Case{table("Climb", R"({"file":"climb_loop.wav","loop":"yes"})"), "cues.Climb.loop"},
         }) {
        // The temporary stream is closed at the end of this statement, so the loader reads the
        // whole text.
        std::ofstream(file, std::ios::trunc) << c.json;
        auto loaded = game::LoadSoundTable(file);
        ASSERT_FALSE(loaded.Ok()) << "accepted: " << c.json;
        EXPECT_EQ(loaded.Error().rfind(file + ": " + c.field + ": ", 0), 0u) << c.json << ": " << loaded.Error();
    }
    // The folder holds nothing but the table, yet tap.wav has to be accepted, so sounds are not
    // looked up beside the table.
    std::ofstream(file, std::ios::trunc) << table("", "");
    auto fine = game::LoadSoundTable(file);
    EXPECT_TRUE(fine.Ok()) << fine.Error();
}
