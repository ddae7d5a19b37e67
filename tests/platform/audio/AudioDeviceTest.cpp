/*
 * Runs the audio device on SDL's dummy driver, so no sound hardware is needed. The fixture writes
 * two short WAV tones into a temporary folder, and each test opens its own device and loads them
 * by path. Loading gives a sound id and playing gives a voice number; failures of either come back
 * as -1. Voices 0 and 1 belong to the music, and the voices asked for in the options come after
 * them for effects.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"
#include "testsupport/tempdir/TempDir.h"

using platform::AudioDevice;
using platform::AudioDeviceOptions;

namespace {

// A 16-bit mono WAV of a 440 Hz tone.
void WriteTone(const std::string& path, float seconds, int rate = 22050) {
    // Half a second at 22050 Hz is 11025 frames, so the sample data takes 22050 bytes.
    const auto frames = static_cast<uint32_t>(seconds * static_cast<float>(rate));
    std::vector<uint8_t> bytes;
    // Writes the lowest n bytes of v, lowest first, as WAV requires whatever the machine's own
    // byte order is.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // Copies exactly four characters, leaving out the string's closing zero.
    auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 36 remaining header bytes plus two per
    // frame.
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    // A format block of 16 bytes follows: PCM, one channel, the rate, bytes per second, bytes per
    // frame and bits per sample. These must agree with each other, so a change to stereo or
    // another sample width touches several of them.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i)
        put(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / rate))), 2);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a test loads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTone(Path("tone.wav"), 0.5f);
        WriteTone(Path("other.wav"), 0.25f);
    }
    std::string Path(const std::string& name) const { return _dir.File(name); }
    static AudioDeviceOptions Dummy() {
        AudioDeviceOptions o;
        o.driver = "dummy";
        o.voices = 4;
        return o;
    }

private:
    testsupport::TempDir _dir{"audio"};
};

}  // namespace

TEST_F(AudioDeviceTest, ADeviceNotAskedForLoadsAndPlaysNothingQuietly) {
    platform::LogCapture log;
    AudioDeviceOptions options;
    // A device that was not asked to open is not an error: the calls fail quietly, with an empty
    // error text and no log lines.
    options.open = false;
    AudioDevice device(options);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.Error(), "");
    EXPECT_EQ(device.Load(Path("tone.wav")), -1);
    EXPECT_EQ(device.Play(0, 1), -1);
    device.PlayMusic(0, 1);
    EXPECT_EQ(device.CurrentMusic(), -1);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AudioDeviceTest, OpensTheFallbackDriverAndLeavesTheProcessHintAsItWas) {
    // SDL puts the environment variable before a hint set at normal priority, so the hint below
    // would not take effect.
    if (std::getenv("SDL_AUDIODRIVER")) GTEST_SKIP() << "SDL_AUDIODRIVER chooses the driver";
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "neverheardof");
    {
        // The inner scope closes the device before the hint is read, so both opening and closing
        // have to leave it alone.
        AudioDevice device(Dummy());
        ASSERT_TRUE(device.IsOpen()) << device.Error();
        EXPECT_EQ(device.Driver(), "dummy");
        EXPECT_EQ(device.Frequency(), 44100);
    }
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIODRIVER), "neverheardof");
    // Hints belong to the whole process; clearing this one keeps it from reaching later tests.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
    AudioDeviceOptions broken;
    broken.driver = "neverheardof";
    AudioDevice failed(broken);
    EXPECT_FALSE(failed.IsOpen());
    EXPECT_NE(failed.Error(), "");
}

TEST_F(AudioDeviceTest, PitchVariantsAreResampledToTheirLength) {
    AudioDevice device(Dummy());
    ASSERT_TRUE(device.IsOpen()) << device.Error();
    struct Case {
        float pitch, seconds;
    };
    // Playing at a higher pitch shortens the sound: the 0.5 s tone at pitch 2 lasts 0.25 s, and at
    // pitch 0.5 it lasts 1 s.
    for (Case c : {Case{1, 0.5f}, Case{2, 0.25f}, Case{0.5f, 1.0f}, Case{1.1f, 0.5f / 1.1f}}) {
        const auto id = device.Load(Path("tone.wav"), c.pitch);
        ASSERT_GE(id, 0);
        EXPECT_NEAR(device.Duration(id), c.seconds, 1e-3) << "pitch " << c.pitch;
    }
    platform::LogCapture log;
    EXPECT_EQ(device.Load(Path("missing.wav")), -1);
    EXPECT_TRUE(log.Contains(platform::LogChannel::Error, "Cannot load the sound " + Path("missing.wav")));
    EXPECT_EQ(device.Duration(99), 0);
}

TEST_F(AudioDeviceTest, EffectsTakeFreeVoicesAndStopOnRequest) {
    AudioDevice device(Dummy());
    ASSERT_TRUE(device.IsOpen()) << device.Error();
    const auto tone = device.Load(Path("tone.wav"));
    std::vector<int> voices;
    voices.reserve(4);
    for (int i = 0; i < 4; ++i) voices.push_back(device.Play(tone, 0.5f, true));
    for (int v : voices) {
        EXPECT_GE(v, 2) << "voices 0 and 1 are the music's";
        EXPECT_TRUE(device.IsPlaying(v));
    }
    EXPECT_EQ(device.Play(tone, 0.5f), -1) << "every effect voice is busy";
    device.Stop(voices[0]);
    EXPECT_FALSE(device.IsPlaying(voices[0]));
    // The stopped voice is the only free one, so the new sound must get its number.
    EXPECT_EQ(device.Play(tone, 0.5f), voices[0]);
    EXPECT_EQ(device.Play(-1, 1), -1);
    EXPECT_EQ(device.Play(42, 1), -1);
}

TEST_F(AudioDeviceTest, MusicSwitchesBetweenItsTwoVoices) {
    AudioDevice device(Dummy());
    ASSERT_TRUE(device.IsOpen()) << device.Error();
    const auto a = device.Load(Path("tone.wav"));
    const auto b = device.Load(Path("other.wav"));
    device.PlayMusic(a, 0.3f);
    EXPECT_EQ(device.CurrentMusic(), a);
    EXPECT_TRUE(device.IsPlaying(0));
    device.PlayMusic(a, 0.3f);
    EXPECT_TRUE(device.IsPlaying(0)) << "the music already playing goes on";
    device.PlayMusic(b, 0.3f, 0.5f);
    EXPECT_EQ(device.CurrentMusic(), b);
    EXPECT_TRUE(device.IsPlaying(1));
    EXPECT_TRUE(device.IsPlaying(0)) << "the old music fades out under the new";
    // Stops the current music on voice 1, while the older music on voice 0 goes on fading.
    device.StopMusic();
    EXPECT_EQ(device.CurrentMusic(), -1);
    EXPECT_FALSE(device.IsPlaying(1));
    device.Stop(0);
    EXPECT_TRUE(device.IsPlaying(0)) << "Stop leaves the music voices alone";
}

TEST_F(AudioDeviceTest, PausedNothingNewStartsAndMuteIsKept) {
    AudioDevice device(Dummy());
    ASSERT_TRUE(device.IsOpen()) << device.Error();
    const auto tone = device.Load(Path("tone.wav"));
    const int voice = device.Play(tone, 1, true);
    device.SetPaused(true);
    EXPECT_TRUE(device.IsPaused());
    // Only one of the four effect voices is in use, so the refusal comes from the pause and not
    // from a lack of voices.
    EXPECT_EQ(device.Play(tone, 1), -1);
    EXPECT_TRUE(device.IsPlaying(voice)) << "a paused voice holds its place";
    device.SetPaused(false);
    EXPECT_GE(device.Play(tone, 1), 0);
    device.SetMuted(true);
    EXPECT_TRUE(device.IsMuted());
    // This is the third sound on four voices, so it finds room.
    EXPECT_GE(device.Play(tone, 1), 0) << "muted, sounds still run silently";
}
