/*
 * Opens SDL's audio and the mixer, keeps loaded sounds as chunks indexed by SoundId, and plays
 * them on numbered voices. Effects take a free voice above the two reserved ones, while music
 * alternates between those two so that the old loop can fade out under the new. Loading converts a
 * sound to the device format and, for another pitch, resamples it once, so playing costs nothing
 * extra. Chunks stay until the destructor, which silences the voices before freeing them.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"

namespace platform {

namespace {
constexpr int MusicVoices = 2;

// Rounds to the mixer's integer scale, where MIX_MAX_VOLUME is 128: 0.5 becomes 64, and 1.7 is
// clamped to 128.
int MixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
int Milliseconds(float seconds) { return static_cast<int>(std::lround(std::max(0.0f, seconds) * 1000.0f)); }
}  // namespace

AudioDevice::AudioDevice(const AudioDeviceOptions& options) {
    if (!options.open) return;
    // A driver set in the environment wins over this fallback (SDL reads the variable first).
    // The hint is process-wide, so the one found is put back once the driver is chosen.
    const char* hint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    // Copied because setting the hint can free the string SDL returned. After that, the old
    // pointer serves only to tell "was set" from "was not set".
    const std::string previous = hint ? hint : "";
    if (!options.driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, options.driver.c_str());
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!options.driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, hint ? previous.c_str() : nullptr);
    if (!started) {
        _error = SDL_GetError();
        return;
    }
    _sdlAudio = true;
    // The final 0 allows no change of format, so SDL converts for the hardware and samples stay
    // 16-bit, which Resampled and Duration rely on.
    if (Mix_OpenAudioDevice(options.frequency, AUDIO_S16SYS, 2, options.chunkSize, nullptr, 0) != 0) {
        _error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _sdlAudio = false;
        return;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&_frequency, &format, &_channels);
    _driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    _voices = std::max(1, options.voices) + MusicVoices;
    Mix_AllocateChannels(_voices);
    // Voices 0 and 1 carry the music; effects take any other free voice.
    Mix_ReserveChannels(MusicVoices);
    Mix_SetPostMix(&AudioDevice::CountMixed, this);
    // SDL_mixer keeps the master volume across opens; each device starts audible.
    Mix_MasterVolume(MIX_MAX_VOLUME);
    _open = true;
}

AudioDevice::~AudioDevice() {
    if (_open) {
        // Order matters: voices stop before their chunks are freed, and the post-mix callback,
        // which holds this object, is removed before the object goes.
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        Mix_MasterVolume(MIX_MAX_VOLUME);
        for (Mix_Chunk* chunk : _sounds) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    if (_sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::CountMixed(void* self, uint8_t*, int length) {
    auto* device = static_cast<AudioDevice*>(self);
    // The length is in bytes: 4096 bytes of 16-bit stereo are 1024 frames.
    device->_framesMixed += length / (2 * std::max(1, device->_channels));
}

// Linear interpolation between neighbouring frames. At pitch 1.5, output frame 3 reads position
// 4.5, the mean of input frames 4 and 5, and 3000 frames shrink to 2000. On success the input
// chunk is freed; otherwise it is returned unchanged, so the caller owns exactly one chunk either
// way.
Mix_Chunk* AudioDevice::Resampled(Mix_Chunk* chunk, float pitch) const {
    const int frameBytes = 2 * _channels;
    const size_t frames = chunk->alen / frameBytes;
    const size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / pitch);
    if (frames < 2 || outFrames < 1) return chunk;
    // SDL's allocator is used because Mix_FreeChunk later releases these buffers with SDL's free.
    auto* out = static_cast<int16_t*>(SDL_malloc(outFrames * frameBytes));
    auto* result = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!out || !result) {
        SDL_free(out);
        SDL_free(result);
        return chunk;
    }
    const auto* in = reinterpret_cast<const int16_t*>(chunk->abuf);
    for (size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * pitch;
        const size_t a = std::min(static_cast<size_t>(at), frames - 1);
        // The last frame has no successor and blends with itself.
        const size_t b = std::min(a + 1, frames - 1);
        const double t = at - static_cast<double>(a);
        for (int c = 0; c < _channels; ++c)
            out[i * _channels + c] =
                static_cast<int16_t>(std::lround(in[a * _channels + c] * (1 - t) + in[b * _channels + c] * t));
    }
    // Owned like a loaded chunk: Mix_FreeChunk releases both buffers.
    result->allocated = 1;
    result->abuf = reinterpret_cast<Uint8*>(out);
    result->alen = static_cast<Uint32>(outFrames * frameBytes);
    result->volume = MIX_MAX_VOLUME;
    Mix_FreeChunk(chunk);
    return result;
}

AudioDevice::SoundId AudioDevice::Load(const std::string& path, float pitch) {
    if (!_open) return -1;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        Log::Error("Cannot load the sound " + path + ": " + Mix_GetError());
        return -1;
    }
    // A pitch of zero or below, or one practically equal to 1, leaves the sound as recorded.
    if (pitch > 0 && std::abs(pitch - 1.0f) > 1e-4f) chunk = Resampled(chunk, pitch);
    _sounds.push_back(chunk);
    return static_cast<SoundId>(_sounds.size() - 1);
}

float AudioDevice::Duration(SoundId sound) const {
    if (!_open || sound < 0 || sound >= static_cast<SoundId>(_sounds.size())) return 0;
    const Uint32 frames = _sounds[sound]->alen / (2 * _channels);  // whole frames of 16-bit samples
    return static_cast<float>(frames) / static_cast<float>(_frequency);
}

int AudioDevice::Play(SoundId sound, float volume, bool loop) {
    if (!_open || _paused || sound < 0 || sound >= static_cast<SoundId>(_sounds.size())) return -1;
    // Channel -1 picks a free unreserved voice, so the volume can be set only once the number is
    // known.
    const int voice = Mix_PlayChannel(-1, _sounds[sound], loop ? -1 : 0);
    if (voice >= 0) Mix_Volume(voice, MixVolume(volume));
    return voice;
}

void AudioDevice::Stop(int voice, float fadeSeconds) {
    // Music voices are refused here; StopMusic handles them.
    if (!_open || voice < MusicVoices || voice >= _voices) return;
    if (fadeSeconds > 0)
        Mix_FadeOutChannel(voice, Milliseconds(fadeSeconds));
    else
        Mix_HaltChannel(voice);
}

bool AudioDevice::IsPlaying(int voice) const {
    return _open && voice >= 0 && voice < _voices && Mix_Playing(voice) != 0;
}

void AudioDevice::PlayMusic(SoundId sound, float volume, float fadeSeconds) {
    if (!_open || sound < 0 || sound >= static_cast<SoundId>(_sounds.size())) return;
    // The volume passed is not applied in this case. After StopMusic the id is -1, so the same
    // sound starts afresh even while its old voice fades.
    if (sound == _music && IsPlaying(_musicVoice)) return;
    StopMusic(fadeSeconds);
    // Voices go 0, 1, 0 and so on, from -1 at first. The next one may still be fading from an
    // earlier change, hence the halt.
    const int next = _musicVoice == 0 ? 1 : 0;
    Mix_HaltChannel(next);
    Mix_Volume(next, MixVolume(volume));
    if (fadeSeconds > 0)
        Mix_FadeInChannel(next, _sounds[sound], -1, Milliseconds(fadeSeconds));
    else
        Mix_PlayChannel(next, _sounds[sound], -1);
    // Music requested during a pause is held at once and starts to sound on resume.
    if (_paused) Mix_Pause(next);
    _music = sound;
    _musicVoice = next;
}

void AudioDevice::StopMusic(float fadeSeconds) {
    if (!_open || _musicVoice < 0) return;
    // A paused voice is not mixed, so a fade would not advance; it is halted instead.
    if (fadeSeconds > 0 && !_paused)
        Mix_FadeOutChannel(_musicVoice, Milliseconds(fadeSeconds));
    else
        Mix_HaltChannel(_musicVoice);
    _music = -1;
}

void AudioDevice::SetMuted(bool muted) {
    _muted = muted;
    if (_open) Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

void AudioDevice::SetPaused(bool paused) {
    // A repeated call changes nothing, and the flag is kept even with the device closed.
    if (_paused == paused) return;
    _paused = paused;
    if (!_open) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace platform
