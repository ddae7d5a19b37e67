#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace platform {

struct AudioDeviceOptions {
    // False: no device is opened (headless runs); every call below is then a quiet no-op.
    bool open = true;
    // SDL audio driver to fall back on ("dummy", "disk", …) when SDL_AUDIODRIVER is not set;
    // empty: SDL's own choice.
    std::string driver;
    int frequency = 44100;
    // Frames per mix buffer.
    int chunkSize = 1024;
    // Effect voices mixed at once (the two music voices come on top).
    int voices = 16;
};

// The sound device on SDL2_mixer: effects and music loops mixed by SDL's audio thread, in
// 16-bit stereo at the device's frequency. SDL_mixer is process-wide, so one device lives at a
// time. Music plays on two voices of its own, so a change of music is a crossfade.
class AudioDevice {
public:
    using SoundId = int;  // -1: none

    explicit AudioDevice(const AudioDeviceOptions& options = {});
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool IsOpen() const { return _open; }
    // Why the device did not open (empty when it is open or was not asked for).
    const std::string& Error() const { return _error; }
    // The driver in use and the device's frame rate ("" and 0 when closed).
    const std::string& Driver() const { return _driver; }
    int Frequency() const { return _frequency; }

    // Loads a WAV file, resampled to play `pitch` times faster than recorded. -1 when the device
    // is closed, or with an error line when the file cannot be read.
    SoundId Load(const std::string& path, float pitch = 1.0f);
    // Length in seconds of a loaded sound (0 for none).
    float Duration(SoundId sound) const;

    // Plays an effect at `volume` (0..1), looping until stopped when `loop`. Returns the voice,
    // or -1 (device closed, unknown sound, every voice busy).
    int Play(SoundId sound, float volume, bool loop = false);
    void Stop(int voice, float fadeSeconds = 0);
    bool IsPlaying(int voice) const;

    // Loops `sound` as the music, fading it in and the current music out over `fadeSeconds`.
    // The music already playing is left as it is.
    void PlayMusic(SoundId sound, float volume, float fadeSeconds = 0);
    void StopMusic(float fadeSeconds = 0);
    SoundId CurrentMusic() const { return _music; }

    // Muted, everything keeps running silently, so unmuting resumes mid-loop.
    void SetMuted(bool muted);
    bool IsMuted() const { return _muted; }
    // Paused, every voice holds where it is (the application is in the background).
    void SetPaused(bool paused);
    bool IsPaused() const { return _paused; }

    // Frames the device has mixed since it opened, counted on the audio thread.
    int64_t FramesMixed() const { return _framesMixed.load(); }

private:
    static void CountMixed(void* self, uint8_t* stream, int length);
    Mix_Chunk* Resampled(Mix_Chunk* chunk, float pitch) const;

    bool _open = false;
    bool _sdlAudio = false;
    bool _muted = false;
    bool _paused = false;
    std::string _error;
    std::string _driver;
    int _frequency = 0;
    int _channels = 0;
    int _voices = 0;
    std::vector<Mix_Chunk*> _sounds;
    SoundId _music = -1;
    int _musicVoice = -1;
    std::atomic<int64_t> _framesMixed{0};
};

}  // namespace platform
