/*
 * Mixes sounds as float samples and packs them into WAV bytes. Tone and Hiss work out one sample
 * at a time from a waveform or filtered noise, scale it by gain, envelope and release, and sum it
 * in through Add, so overlapping layers can pass 1. Normalize and FadeOut rework the whole mix, so
 * they belong after the last layer. EncodeWav clamps what is still out of range.
 */
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace soundgen {

namespace {
constexpr float Pi = 3.14159265358979f;

// Expects phase in [0, 1). The triangle starts at its peak: phase 0 gives 4 * 0.5 - 1 = 1 and
// phase 0.5 gives -1.
float Shape(Wave wave, float phase) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * Pi * phase);
        case Wave::Triangle:
            return 4 * std::abs(phase - 0.5f) - 1;
        case Wave::Square:
            return phase < 0.5f ? 0.7f : -0.7f;
        case Wave::Saw:
            return 2 * phase - 1;
    }
    return 0;
}

// An attack of 0 skips the rise and a decay of 0 holds the level, which also avoids dividing by
// zero. Decay counts from the end of the attack: attack 0.01 and decay 0.1 give exp(-1), about
// 0.37, at t = 0.11.
float Envelope(float t, float attack, float decay) {
    const float rise = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
    return rise * (decay > 0 ? std::exp(-std::max(0.0f, t - attack) / decay) : 1.0f);
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
}  // namespace

float Noise::Next() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    // The top 24 bits fit a float exactly, so the quotient stays below 2 and the result below 1.
    return static_cast<float>(_state >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

Buffer::Buffer(float seconds, bool loop)
    : _samples(static_cast<size_t>(std::lround(seconds * SampleRate)), 0.0f), _loop(loop) {}

void Buffer::Add(long index, float value) {
    if (_samples.empty()) return;
    const long n = static_cast<long>(_samples.size());
    // The remainder of a negative index is negative, hence the second step: -1 with n = 100
    // becomes 99.
    if (_loop)
        index = ((index % n) + n) % n;
    else if (index < 0 || index >= n)
        return;
    _samples[static_cast<size_t>(index)] += value;
}

void Buffer::Tone(Wave wave, float start, float length, float from, float to, float gain, float attack, float decay) {
    const long first = std::lround(start * SampleRate);
    const long count = std::lround(length * SampleRate);
    float phase = 0;
    for (long i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        const float f = from + (to - from) * (t / length);
        // A short release keeps the end of every tone free of clicks.
        const float release = std::min(1.0f, (length - t) / 0.005f);
        Add(first + i, gain * Envelope(t, attack, decay) * release * Shape(wave, phase));
        // Summing the phase step by step keeps the wave continuous while the frequency glides;
        // dropping the whole part keeps it in Shape's range.
        phase += f / SampleRate;
        phase -= std::floor(phase);
    }
}

void Buffer::Hiss(Noise& noise, float start, float length, float cutoffFrom, float cutoffTo, float gain, float attack,
                  float decay) {
    const long first = std::lround(start * SampleRate);
    const long count = std::lround(length * SampleRate);
    float low = 0;
    for (long i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        const float cutoff = cutoffFrom + (cutoffTo - cutoffFrom) * (t / length);
        // Share of the gap to the new noise value closed per sample: a 1000 Hz cutoff gives about
        // 0.25.
        const float a = 1 - std::exp(-2 * Pi * cutoff / SampleRate);
        low += a * (noise.Next() - low);
        const float release = std::min(1.0f, (length - t) / 0.005f);
        Add(first + i, gain * Envelope(t, attack, decay) * release * low);
    }
}

void Buffer::Normalize(float peak) {
    float loudest = 0;
    for (float s : _samples) loudest = std::max(loudest, std::abs(s));
    // A silent or empty buffer has no peak to divide by.
    if (loudest <= 0) return;
    for (float& s : _samples) s *= peak / loudest;
}

void Buffer::FadeOut(float seconds) {
    const size_t n = std::min(_samples.size(), static_cast<size_t>(seconds * SampleRate));
    // Runs backwards from the last sample, which becomes 0; with n = 4 the ones before it get
    // 0.25, 0.5 and 0.75.
    for (size_t i = 0; i < n; ++i) _samples[_samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

std::vector<uint8_t> EncodeWav(const Buffer& buffer) {
    const auto& samples = buffer.Samples();
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36.
    PutLe(out, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, SampleRate, 4);
    PutLe(out, SampleRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
    PutLe(out, dataBytes, 4);
    for (float s : samples) {
        const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        PutLe(out, static_cast<uint16_t>(v), 2);
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream failed, so one check covers both.
    if (!file) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

float Note(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

}  // namespace soundgen
