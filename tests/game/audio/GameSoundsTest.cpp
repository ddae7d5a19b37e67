/*
 * Checks which sounds the game asks for, in what order and when, through the SoundPlayed events
 * that the fixture hands back. A test builds the screens, binds the sounds to them, then moves the
 * game phases or raises the painter's events by hand. Build has to come before BindSounds, which
 * takes its sources from the built screens. A closed device is enough for most checks, because a
 * sound is recorded even when nothing can be heard.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/audio/GameSounds.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/MovingCoinAnimator.h"
#include "platform/paint/ScreenPainter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "tests/game/screens/ScreensFixture.h"

using game::SoundCue;

namespace {

// The screens on the manual clock with the game's sounds bound to them, on a closed device
// unless a test opens SDL's dummy one.
class GameSoundsTest : public ScreensFixture {
protected:
    // Creates the painter and the sounds as scene objects and binds them to the device and the
    // default sound table. The dummy driver lets a device open on a machine without sound
    // hardware.
    void BindSounds(bool openDevice = false) {
        platform::AudioDeviceOptions options;
        options.open = openDevice;
        options.driver = "dummy";
        device = std::make_unique<platform::AudioDevice>(options);
        if (openDevice) {
            ASSERT_TRUE(device->IsOpen()) << device->Error();
        }
        game::GameSoundSources sources;
        sources.countdown = screens.runnerElement;
        sources.coins = screens.gameOverPanel->_movingCoin;
        auto& painterObject = platform::GameObject::Create("Painter");
        painter = &painterObject.AddComponent<platform::ScreenPainter>();
        sources.painter = painter;
        sounds = &platform::GameObject::Create("Sounds").AddComponent<game::GameSounds>();
        sounds->Bind(*device, game::LoadSoundTable(game::DefaultSoundTablePath()).Value(), sources);
    }
    void TearDown() override {
        // The sounds go with the engine, before the device they play on.
        ScreensFixture::TearDown();
        device.reset();
    }
    // Names come in the order they were played. Passing false leaves out names that begin with
    // "Music", so a test of effects does not depend on which phase music started.
    std::vector<std::string> Played(bool withMusic = true) const {
        std::vector<std::string> names;
        for (const auto& e : Events("SoundPlayed")) {
            const std::string name = e["name"];
            if (withMusic || name.rfind("Music", 0) != 0) names.push_back(name);
        }
        return names;
    }

    // The fixture owns the device, while the two pointers below refer to components that live in
    // the engine's scene and are not to be used after TearDown.
    std::unique_ptr<platform::AudioDevice> device;
    game::GameSounds* sounds = nullptr;
    platform::ScreenPainter* painter = nullptr;
};

}  // namespace

TEST_F(GameSoundsTest, CountdownTicksOnEachNumberAndSoundsGoWithTheRaceStart) {
    Build();
    BindSounds();
    AdvanceTo(Phase::CountDown);
    const double start = platform::Time::time();
    // Ticks are due at 0, 1 and 2 seconds and the go sound at 3, so 3.5 seconds holds all four
    // with room to spare.
    engine().RunFor(3.5f);
    const auto events = Events("SoundPlayed");
    std::vector<std::pair<std::string, double>> countdown;
    for (const auto& e : events)
        if (e["name"] == "CountdownTick" || e["name"] == "CountdownGo")
            countdown.emplace_back(e["name"], e["gameTime"].get<double>() - start);
    ASSERT_EQ(countdown.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(countdown[i].first, i < 3 ? "CountdownTick" : "CountdownGo");
        EXPECT_NEAR(countdown[i].second, i, 0.05) << i;
    }
    EXPECT_EQ(Level().GamePhase(), Phase::Running);
    EXPECT_FALSE(events.front().contains("frame")) << "no device, no mix frame";
}

TEST_F(GameSoundsTest, MusicFollowsThePhasesAndTheSoundSwitchSilencesEverything) {
    Build();
    BindSounds();
    StartPainting();
    EXPECT_EQ(sounds->Music(), SoundCue::MusicPainting);
    auto& buttonObject = platform::GameObject::Create("Button");
    buttonObject.AddComponent<platform::Image>();
    auto& button = buttonObject.AddComponent<platform::Button>();
    button.OnUiPointerClick({});
    EXPECT_EQ(Played(), (std::vector<std::string>{"MusicPainting", "ButtonTap"}));

    sounds->SetSoundOn(false);
    EXPECT_FALSE(Game::Scripts::Models::PlayerData::Instance().Sound());
    button.OnUiPointerClick({});
    AdvanceTo(Phase::CountDown);
    engine().RunFor(1.5f);
    EXPECT_EQ(sounds->Music(), SoundCue::MusicRace) << "the game is still in the race music, silently";
    // The two are the painting music and the first tap from before the switch. The second tap and
    // the race music add nothing.
    EXPECT_EQ(Played().size(), 2u) << "nothing plays with the sound off";

    sounds->SetSoundOn(true);
    EXPECT_EQ(Played().back(), "MusicRace") << "switching the sound on resumes the phase's music";
    AdvanceTo(Phase::Finished);
    EXPECT_EQ(sounds->Music(), std::nullopt);
    StartPainting();
    EXPECT_EQ(Played().back(), "MusicPainting");
}

TEST_F(GameSoundsTest, BrushLoopRunsWhileTheBrushMovesAndStopsWhenItRests) {
    Build();
    BindSounds(true);
    painter->OnPaintingStart.Raise({100, 100});
    for (int i = 0; i < 30; ++i) {
        // The moves come one frame apart, so the brush never rests long enough to end the loop,
        // and thirty of them still count as one sound.
        painter->OnPainting.Raise({100.0f + static_cast<float>(i), 100});
        engine().RunFrame(1 / 60.0f);
    }
    EXPECT_TRUE(sounds->IsLoopPlaying(SoundCue::PaintLoop));
    EXPECT_EQ(Played(), (std::vector<std::string>{"PaintLoop"})) << "one loop for the whole stroke";
    // No move is raised during this run, which lasts just longer than the idle time.
    engine().RunFor(game::GameSounds::BrushIdleTime + 0.05f);
    EXPECT_FALSE(sounds->IsLoopPlaying(SoundCue::PaintLoop)) << "a resting brush is silent";
    painter->OnPainting.Raise({140, 100});
    EXPECT_TRUE(sounds->IsLoopPlaying(SoundCue::PaintLoop));
    painter->OnPaintingEnd.Raise(true);
    EXPECT_FALSE(sounds->IsLoopPlaying(SoundCue::PaintLoop));
    // The second entry comes from the move after the rest, which had to start the loop anew.
    EXPECT_EQ(Played().size(), 2u);
    ASSERT_TRUE(Events("SoundPlayed").front().contains("frame"));
}

TEST_F(GameSoundsTest, CoinsFlyOnceAndLandOneByOne) {
    Build();
    BindSounds();
    auto* coins = screens.gameOverPanel->_movingCoin.Get();
    coins->gameObject().SetActive(true);
    platform::Transform* parent = coins->transform().Parent();
    // Goes up to the root so that no ancestor of the coins is left inactive before the frame runs.
    for (; parent; parent = parent->Parent()) parent->gameObject().SetActive(true);
    engine().RunFrame(1 / 60.0f);
    coins->Move({}, {});
    engine().RunFor(3);
    std::vector<std::string> expected{"CoinsFly"};
    // With three coins the list would be CoinsFly followed by three CoinLand, so a repeated start
    // or a missing landing fails the comparison.
    expected.insert(expected.end(), coins->_coins.size(), "CoinLand");
    EXPECT_EQ(Played(false), expected);
}
