/*
 * Synthesises the game's sound effects and music from tones and noise and saves them as WAV files.
 * Each sound is a function that adds layers to a buffer, and the table in Designs pairs it with a
 * file name, a length, a loop flag and a peak level. Render makes the buffer and a noise source of
 * its own, runs the function, then fades, normalises and encodes the result; WriteSounds does this
 * for the whole table. A function's timings have to agree with the length in its table row, above
 * all for loops.
 */
#include "tools/soundgen/SoundDesigns.h"

#include <filesystem>

namespace soundgen {

namespace {

using W = Wave;

void Tap(Buffer& b, Noise& n) {
    b.Tone(W::Sine, 0, 0.08f, 1500, 1100, 1.0f, 0.001f, 0.02f);
    b.Hiss(n, 0, 0.02f, 8000, 6000, 0.3f, 0.0005f, 0.005f);
}

void Zoom(Buffer& b, Noise& n) {
    b.Hiss(n, 0, 0.45f, 300, 4000, 1.0f, 0.25f, 0.08f);
    b.Tone(W::Sine, 0, 0.45f, 300, 900, 0.3f, 0.2f, 0.1f);
}

// Overlapping grains of brushed noise; the loop wraps the last grain onto the first.
void PaintLoop(Buffer& b, Noise& n) {
    // Grains start every 0.2 s and last 0.35 s, so neighbours overlap by 0.15 s. The last runs
    // from 1.0 to 1.35 s in a loop of 1.2 s and so reaches 0.15 s into the next round.
    for (int k = 0; k < 6; ++k)
        b.Hiss(n, 0.2f * static_cast<float>(k), 0.35f, 2600, 2200, n.Range(0.6f, 1.0f), 0.12f, 0.12f);
}

void InkEmpty(Buffer& b, Noise&) {
    b.Tone(W::Triangle, 0, 0.5f, 700, 220, 1.0f, 0.005f, 0.2f);
    b.Tone(W::Sine, 0, 0.5f, 350, 110, 0.5f, 0.005f, 0.2f);
}

void Reveal(Buffer& b, Noise& n) {
    b.Hiss(n, 0, 0.4f, 3000, 300, 0.8f, 0.005f, 0.12f);
    const int chime[] = {84, 88, 91};
    // Three rising notes start at 0.08, 0.16 and 0.24 s; the last ends at 0.74 s, inside the 0.8 s
    // of the table.
    for (int i = 0; i < 3; ++i)
        b.Tone(W::Sine, 0.08f * static_cast<float>(i + 1), 0.5f, Note(chime[i]), Note(chime[i]), 0.35f, 0.003f, 0.15f);
}

void Tick(Buffer& b, Noise&) {
    b.Tone(W::Sine, 0, 0.2f, 880, 880, 1.0f, 0.002f, 0.05f);
    b.Tone(W::Triangle, 0, 0.1f, 1760, 1760, 0.3f, 0.002f, 0.03f);
}

// A bright major chord; triangles and an octave of sines keep it clear of aliasing buzz.
void Go(Buffer& b, Noise&) {
    for (int note : {76, 79, 84}) {
        b.Tone(W::Triangle, 0, 0.7f, Note(note), Note(note), 0.35f, 0.005f, 0.25f);
        b.Tone(W::Sine, 0, 0.5f, 2 * Note(note), 2 * Note(note), 0.12f, 0.005f, 0.15f);
    }
}

void Splash(Buffer& b, Noise& n) {
    b.Hiss(n, 0, 0.8f, 6000, 500, 1.0f, 0.005f, 0.18f);
    for (int i = 0; i < 8; ++i) {
        // Drawn into a variable because both ends of the glide need the same value: 500 slides up
        // to 900.
        const float f = n.Range(400, 900);
        b.Tone(W::Sine, n.Range(0.1f, 0.6f), 0.06f, f, f * 1.8f, 0.25f, 0.002f, 0.03f);
    }
}

// Two grabs a loop: a scuff of the claws and the thud of the hand.
void ClimbLoop(Buffer& b, Noise& n) {
    // The grabs are half of the 0.7 s loop apart, so the rhythm stays even across the point where
    // it wraps.
    for (float at : {0.0f, 0.35f}) {
        b.Hiss(n, at, 0.18f, 1800, 900, 0.8f, 0.01f, 0.05f);
        b.Tone(W::Sine, at, 0.08f, 180, 120, 0.4f, 0.002f, 0.03f);
    }
}

void BrickBreak(Buffer& b, Noise& n) {
    b.Tone(W::Sine, 0, 0.3f, 120, 40, 1.0f, 0.002f, 0.1f);
    b.Hiss(n, 0, 0.5f, 4000, 800, 0.9f, 0.002f, 0.12f);
    for (int i = 0; i < 12; ++i) {
        // Drawn one by one: the order of a call's arguments differs between compilers.
        const float f = n.Range(900, 2500);
        const float gain = n.Range(0.15f, 0.35f);
        const float at = n.Range(0.05f, 0.7f);
        b.Tone(W::Triangle, at, 0.03f, f, f * 0.8f, gain, 0.001f, 0.008f);
    }
}

void Finish(Buffer& b, Noise&) {
    // Two notes in a row: the second starts at 0.2 s, just as the first ends, and finishes at 0.9
    // s, the length in the table.
    b.Tone(W::Sine, 0, 0.2f, Note(91), Note(91), 0.6f, 0.005f, 0.4f);
    b.Tone(W::Sine, 0.2f, 0.7f, Note(96), Note(96), 0.6f, 0.005f, 0.4f);
    b.Tone(W::Square, 0.2f, 0.7f, Note(96), Note(96), 0.1f, 0.005f, 0.3f);
}

// The second tone, an octave up, has 0.3 of the gain and 0.4 of the decay, so the bright part
// fades first and leaves the plain note. A gain of 0.5 with a decay of 0.35 gives it 0.15 and
// 0.14.
void Bell(Buffer& b, float at, int note, float gain, float decay) {
    b.Tone(W::Sine, at, 1.1f, Note(note), Note(note), gain, 0.003f, decay);
    b.Tone(W::Sine, at, 0.6f, 2 * Note(note), 2 * Note(note), gain * 0.3f, 0.003f, decay * 0.4f);
}

void Win(Buffer& b, Noise&) {
    const int arpeggio[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) Bell(b, 0.12f * static_cast<float>(i), arpeggio[i], 0.5f, 0.35f);
    // The closing chord starts at 0.5 s, after the last arpeggio note at 0.36 s. A bell lasts 1.1
    // s, so the chord ends at exactly the 1.6 s of the table.
    for (int note : {84, 88, 91}) Bell(b, 0.5f, note, 0.25f, 0.5f);
}

void Lose(Buffer& b, Noise&) {
    b.Tone(W::Triangle, 0, 0.3f, Note(67), Note(67), 0.5f, 0.01f, 0.4f);
    b.Tone(W::Triangle, 0.3f, 0.3f, Note(63), Note(63), 0.5f, 0.01f, 0.4f);
    // The last note sags by two semitones as it fades, with a quiet saw an octave below following
    // the same slide.
    b.Tone(W::Triangle, 0.6f, 0.95f, Note(60), Note(58), 0.5f, 0.01f, 0.4f);
    b.Tone(W::Saw, 0.6f, 0.95f, Note(48), Note(46), 0.08f, 0.01f, 0.4f);
}

void CoinFly(Buffer& b, Noise& n) {
    b.Hiss(n, 0, 0.45f, 1500, 6000, 0.5f, 0.15f, 0.1f);
    for (int i = 0; i < 6; ++i) {
        // The cast cuts the draw down to a whole number, so every sparkle lands on a semitone from
        // 96 upwards.
        const float f = Note(96 + static_cast<int>(n.Range(0, 6)));
        b.Tone(W::Sine, n.Range(0.05f, 0.35f), 0.08f, f, f, 0.2f, 0.001f, 0.04f);
    }
}

void CoinLand(Buffer& b, Noise&) {
    b.Tone(W::Sine, 0, 0.3f, Note(95), Note(95), 0.6f, 0.001f, 0.08f);
    // Starts before the first note has ended, so the two overlap, and stops at 0.06 + 0.29 = 0.35
    // s, the full length of the sound.
    b.Tone(W::Sine, 0.06f, 0.29f, Note(100), Note(100), 0.5f, 0.001f, 0.12f);
}

// 120 bpm, four chords of a bar each: a soft pad, a plucked arpeggio and a round bass.
void MusicPainting(Buffer& b, Noise&) {
    const float beat = 0.5f;
    const int bass[] = {48, 45, 41, 43};
    const int chords[][4] = {{60, 64, 67, 71}, {57, 60, 64, 67}, {57, 60, 64, 65}, {59, 62, 64, 67}};
    for (int bar = 0; bar < 4; ++bar) {
        // A bar lasts 4 * 0.5 = 2 s, so four bars fill the 8 s of the table. A change of beat or
        // of the number of bars needs the new length there too.
        const float at = static_cast<float>(bar) * 4 * beat;
        for (int note : chords[bar])
            b.Tone(W::Triangle, at, 4 * beat + 0.3f, Note(note), Note(note), 0.07f, 0.3f, 2.0f);
        for (int k = 0; k < 2; ++k)
            b.Tone(W::Sine, at + static_cast<float>(k) * 2 * beat, 0.9f, Note(bass[bar]), Note(bass[bar]), 0.3f, 0.01f,
                   0.4f);
        for (int step = 0; step < 8; ++step) {
            // Steps of three modulo four visit the chord as 0, 3, 2, 1 and repeat: the first bar
            // plays 72, 83, 79, 76, an octave above its pad.
            const int note = chords[bar][(step * 3) % 4] + 12;
            b.Tone(W::Sine, at + static_cast<float>(step) * beat / 2, 0.4f, Note(note), Note(note), 0.14f, 0.003f,
                   0.15f);
        }
    }
}

// 150 bpm, four bars: kick on the beat, hats off the beat, a driving bass and a square lead.
void MusicRace(Buffer& b, Noise& n) {
    const float beat = 0.4f;
    const int roots[] = {45, 41, 48, 43};
    const int chords[][3] = {{69, 72, 76}, {65, 69, 72}, {67, 72, 76}, {67, 71, 74}};
    for (int bar = 0; bar < 4; ++bar) {
        // A bar lasts 4 * 0.4 = 1.6 s, so four bars make the 6.4 s of the table.
        const float at = static_cast<float>(bar) * 4 * beat;
        for (int k = 0; k < 4; ++k) {
            const float t = at + static_cast<float>(k) * beat;
            b.Tone(W::Sine, t, 0.18f, 150, 45, 0.8f, 0.001f, 0.08f);
            b.Hiss(n, t + beat / 2, 0.05f, 10000, 9000, 0.25f, 0.001f, 0.015f);
        }
        for (int step = 0; step < 8; ++step) {
            // Eighth notes that jump between the root and its octave: 45, 57, 45, 57 in the first
            // bar.
            const int note = roots[bar] + (step % 2 ? 12 : 0);
            b.Tone(W::Saw, at + static_cast<float>(step) * beat / 2, 0.18f, Note(note), Note(note), 0.16f, 0.003f,
                   0.1f);
        }
        for (int step = 0; step < 16; ++step) {
            // Three chord notes cycle against sixteen steps, so the accent keeps shifting within
            // the bar. From step 8 on the lead moves up an octave: step 8 of the first bar takes
            // index 2 and plays 76 + 12 = 88.
            const int note = chords[bar][step % 3] + (step >= 8 ? 12 : 0);
            b.Tone(W::Square, at + static_cast<float>(step) * beat / 4, 0.09f, Note(note), Note(note), 0.05f, 0.002f,
                   0.05f);
        }
    }
}

// 32-bit FNV-1a, where the unsigned overflow is part of the method. Unlike std::hash, its result
// does not depend on the standard library in use.
uint32_t NameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    // The cast keeps characters above 127 from turning negative where char is signed, which would
    // change the hash.
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

}  // namespace

const std::vector<SoundDesign>& Designs() {
    // Built once on the first call; the returned reference stays valid from then on. The name is
    // also the file name, and a new name gives the sound different noise.
    static const std::vector<SoundDesign> designs = {
        {"tap", 0.09f, false, 0.8f, Tap},
        {"zoom", 0.45f, false, 0.8f, Zoom},
        {"paint_loop", 1.2f, true, 0.7f, PaintLoop},
        {"ink_empty", 0.5f, false, 0.8f, InkEmpty},
        {"reveal", 0.8f, false, 0.85f, Reveal},
        {"tick", 0.2f, false, 0.85f, Tick},
        {"go", 0.7f, false, 0.85f, Go},
        {"splash", 0.9f, false, 0.9f, Splash},
        {"climb_loop", 0.7f, true, 0.7f, ClimbLoop},
        {"brick_break", 0.9f, false, 0.95f, BrickBreak},
        {"finish", 0.9f, false, 0.85f, Finish},
        {"win", 1.6f, false, 0.85f, Win},
        {"lose", 1.6f, false, 0.8f, Lose},
        {"coin_fly", 0.5f, false, 0.7f, CoinFly},
        {"coin_land", 0.35f, false, 0.8f, CoinLand},
        {"music_painting", 8.0f, true, 0.7f, MusicPainting},
        {"music_race", 6.4f, true, 0.7f, MusicRace},
    };
    return designs;
}

std::vector<uint8_t> Render(const SoundDesign& design, uint32_t seed) {
    Buffer buffer(design.seconds, design.loop);
    // Mixing in the name gives each sound its own noise for one seed, and adding or reordering
    // sounds leaves the others unchanged.
    Noise noise(seed ^ NameHash(design.name));
    design.render(buffer, noise);
    // Loops are left alone: a fade at the end would be heard as a dip at every repeat.
    if (!design.loop) buffer.FadeOut(0.01f);
    // Comes after the fade, so the level is set on the samples that are really encoded.
    buffer.Normalize(design.peak);
    return EncodeWav(buffer);
}

bool WriteSounds(const std::string& dir, uint32_t seed, std::string* error) {
    std::error_code ec;
    // This overload reports trouble through ec instead of throwing; success or failure of the call
    // is decided by the file writes below.
    std::filesystem::create_directories(dir, ec);
    for (const SoundDesign& design : Designs())
        if (!WriteFile(dir + "/" + design.name + ".wav", Render(design, seed), error)) return false;
    return true;
}

}  // namespace soundgen
