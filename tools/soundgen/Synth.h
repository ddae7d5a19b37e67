#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int SampleRate = 22050;

// A small deterministic random source (xorshift32): the same seed gives the same sound on
// every machine, unlike the standard distributions.
class Noise {
public:
    explicit Noise(uint32_t seed) : _state(seed ? seed : 0x9E3779B9u) {}
    // Uniform in [-1, 1).
    float Next();
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (Next() * 0.5f + 0.5f) * (hi - lo); }

private:
    uint32_t _state;
};

enum class Wave { Sine, Triangle, Square, Saw };

// A mono sound under construction. With `loop` set, whatever is written past the end wraps to
// the start, so a loop rendered this way repeats without a seam.
class Buffer {
public:
    Buffer(float seconds, bool loop = false);

    size_t Size() const { return _samples.size(); }
    float Seconds() const { return static_cast<float>(_samples.size()) / SampleRate; }
    std::vector<float>& Samples() { return _samples; }
    const std::vector<float>& Samples() const { return _samples; }

    // A tone from `start` for `length` seconds, its frequency gliding from `from` to `to` Hz,
    // shaped by a `attack` s linear rise and an exponential decay of `decay` s time constant.
    void Tone(Wave wave, float start, float length, float from, float to, float gain, float attack, float decay);
    // Noise through a one-pole low-pass whose cutoff glides from `cutoffFrom` to `cutoffTo` Hz.
    void Hiss(Noise& noise, float start, float length, float cutoffFrom, float cutoffTo, float gain, float attack,
              float decay);
    // Scales the whole sound so that its loudest sample is `peak`.
    void Normalize(float peak);
    // Fades the last `seconds` out (for one-shots that must end in silence).
    void FadeOut(float seconds);

private:
    void Add(long index, float value);

    std::vector<float> _samples;
    bool _loop;
};

// 16-bit PCM mono WAV bytes of a sound.
std::vector<uint8_t> EncodeWav(const Buffer& buffer);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// Equal-tempered frequency of a MIDI note number (69 = A4 = 440 Hz).
float Note(int midi);

}  // namespace soundgen
