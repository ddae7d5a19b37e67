/*
 * Lets a player run into a climbing wall and into water and checks the sounds that follow, both by
 * asking the sounds what is looping and by reading the names written to a trace file. The trace is
 * opened before the sounds are created, so that it holds whatever they play from the first moment.
 * In a test the player comes first, then the sounds bound to it, then the start of the race.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/audio/GameSounds.h"
#include "game/trace/Trace.h"
#include "tests/game/characters/CharacterFixture.h"
#include "testsupport/tempdir/TempDir.h"

namespace {

using game::SoundCue;

// The player's runner on a small track, its obstacles sounding through the game's sounds on a
// closed device.
class RunnerSoundsTest : public chars_test::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        _trace = _tempDir.File("trace.jsonl");
        game::Trace::Open(_trace);
        platform::AudioDeviceOptions closed;
        closed.open = false;
        _device = std::make_unique<platform::AudioDevice>(closed);
    }
    // The base class takes the scene down, and the sounds with it, before the device they were
    // bound to is destroyed.
    void TearDown() override {
        game::Trace::Close();
        CharacterTest::TearDown();
        _device.reset();
    }
    game::GameSounds& Sounds(chars_test::B::CharacterBehaviour& player) {
        game::GameSoundSources sources;
        sources.player = &player;
        auto& sounds = platform::GameObject::Create("Sounds").AddComponent<game::GameSounds>();
        sounds.Bind(*_device, game::LoadSoundTable(game::DefaultSoundTablePath()).Value(), sources);
        return sounds;
    }
    // Reads the trace while it is still open for writing, so it counts on each event having
    // reached the file by then.
    std::vector<std::string> Played() const {
        std::vector<std::string> names;
        std::ifstream in(_trace);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["event"] == "SoundPlayed") names.push_back(j["name"]);
        }
        return names;
    }
    // Physics steps until the player is in `state` (false if it never gets there).
    bool StepUntil(chars_test::B::CharacterBehaviour& player, const std::string& state, int maxSteps = 300) {
        for (int i = 0; i < maxSteps; ++i) {
            if (player.CurrentState()->StateName() == state) return true;
            Steps(1);
        }
        // The loop looks before it steps, so a state reached by the very last step is seen only
        // here.
        return player.CurrentState()->StateName() == state;
    }

private:
    // Declared first and therefore destroyed last, after the members that follow it.
    testsupport::TempDir _tempDir{"runner-sounds"};
    std::string _trace;
    std::unique_ptr<platform::AudioDevice> _device;
};

}  // namespace

TEST_F(RunnerSoundsTest, ClimbingLoopsWhileOnTheWallAndStopsOverTheTop) {
    Ground();
    Trigger("Climb", 0.4f, 0.6f);
    Box("ClimbWall", {-7, 0, 1.0f}, {7, 4, 2}, "ClimbWall");
    Box("TopRun", {-3, 6.8f, 0}, {3, 9, 2}, "Trigger", "Run", true);
    Box("Top", {-3, 3, 1.0f}, {3, 4, 30}, "Ground");
    auto& player = Player({0, 0.2f, 0});
    auto& sounds = Sounds(player);
    StartRace();
    player.OnPointerDown({100, 100});
    ASSERT_TRUE(StepUntil(player, "ClimbState"));
    EXPECT_TRUE(sounds.IsLoopPlaying(SoundCue::Climb));
    ASSERT_TRUE(StepUntil(player, "RunState"));
    EXPECT_FALSE(sounds.IsLoopPlaying(SoundCue::Climb));
    std::vector<std::string> obstacles;
    for (const auto& name : Played())
        if (name.rfind("Music", 0) != 0) obstacles.push_back(name);
    EXPECT_EQ(obstacles, (std::vector<std::string>{"Climb"}));
}

TEST_F(RunnerSoundsTest, EnteringWaterSplashesOnce) {
    Ground();
    Trigger("Swim", 0.4f, 3.0f);
    auto& player = Player({0, 0.2f, 0});
    auto& sounds = Sounds(player);
    StartRace();
    player.OnPointerDown({100, 100});
    ASSERT_TRUE(StepUntil(player, "SwimState"));
    // Keeps the player swimming for another 30 steps, long enough for a splash that repeats with
    // each step to be counted.
    Steps(30);
    EXPECT_FALSE(sounds.IsLoopPlaying(SoundCue::Climb));
    int splashes = 0;
    for (const auto& name : Played()) splashes += name == "Splash";
    EXPECT_EQ(splashes, 1);
}
