/*
 * Turns game events into sounds on one audio device. Bind loads the samples and Connect subscribes
 * to the game's events, whose handlers end in Play, StopLoop or SwitchMusic. Loops and music carry
 * state between events: a flag and a voice for each looping cue, and the current music cue, which
 * is remembered even while sound is off. The player's stored sound setting decides whether
 * anything is heard, and it is checked again whenever a sound is about to start.
 */
#include "game/audio/GameSounds.h"

#include <string>

#include "game/characters/CharacterBehaviour.h"
#include "game/core/GamePhaseType.h"
#include "game/data/PlayerData.h"
#include "game/loop/LevelBehaviour.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintableTriggerBehaviour.h"
#include "game/painting/PaintedTextureBehaviour.h"
#include "game/painting/PaintingController.h"
#include "game/screens/MovingCoinAnimator.h"
#include "game/screens/RunnerElement.h"
#include "game/screens/SettingsPopup.h"
#include "game/trace/Trace.h"
#include "platform/paint/ScreenPainter.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"

namespace game {

using CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
using CpiTemplate::Game::Scripts::Behaviours::CharacterBehaviour;
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::PaintableElement;
using CpiTemplate::Game::Scripts::Behaviours::PaintableTriggerBehaviour;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;
using ::Game::Scripts::Controllers::PaintingController;
using ::Game::Scripts::Models::PlayerData;

// Can be called again: the old connections, loops and music are stopped first, while the old
// device is still set, and only then are the device and table replaced.
void GameSounds::Bind(platform::AudioDevice& device, SoundTable table, const GameSoundSources& sources) {
    StopEverything();
    _loopVoices.fill(-1);
    _device = &device;
    _table = std::move(table);
    for (size_t i = 0; i < SoundCueNames.size(); ++i) {
        const SoundEntry& entry = _table.entries[i];
        _variants[i].clear();
        // Loops and music get a single sample at normal pitch. Other cues with a variation of 0.1,
        // for example, are loaded at pitches 0.9, 1 and 1.1. A negative id is dropped, so a cue
        // can end up with no variants, and Play then stays silent for it.
        const float v = entry.loop || entry.music ? 0.0f : entry.pitchVariation;
        for (float pitch : v > 0 ? std::vector<float>{1 - v, 1, 1 + v} : std::vector<float>{1}) {
            const auto id = device.Load(entry.file, pitch);
            if (id >= 0) _variants[i].push_back(id);
        }
    }
    Connect(sources);
}

void GameSounds::Connect(const GameSoundSources& sources) {
    _connections.clear();
    // Handlers hold a Ref and check it on each call instead of capturing a bare pointer to this
    // object.
    platform::Ref<GameSounds> self = this;
    // Makes a handler that ignores the event's arguments, so one helper fits events of different
    // signatures.
    auto play = [self](SoundCue cue) {
        return [self, cue](auto&&...) {
            if (auto* sounds = self.Get()) sounds->Play(cue);
        };
    };
    auto add = [this](platform::Connection c) { _connections.emplace_back(std::move(c)); };

    add(platform::Button::AnyClicked().Subscribe(play(SoundCue::ButtonTap)));
    add(PaintableTriggerBehaviour::OnPaintableSelected.Subscribe([self](PaintableElement* element) {
        if (auto* sounds = self.Get(); sounds && element) sounds->Play(SoundCue::CanvasZoom);
    }));
    add(PaintingController::OnCurrentPaintingBodyPartChanged.Subscribe([self](BodyPartType part) {
        if (auto* sounds = self.Get()) sounds->OnBodyPartChanged(part);
    }));
    add(VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([self](GamePhaseType phase) {
        if (auto* sounds = self.Get()) sounds->OnPhaseChanged(phase);
    }));
    add(VyxLevelBehaviour::SomeoneReachedFinish.Subscribe(play(SoundCue::Finish)));
    add(::Game::Scripts::Behaviours::LevelBehaviour::Completed.Subscribe([self](bool success) {
        if (auto* sounds = self.Get()) sounds->Play(success ? SoundCue::Win : SoundCue::Lose);
    }));
    // Each source is optional; a missing one just leaves its sounds unconnected.
    if (auto* painter = sources.painter.Get()) {
        auto moved = [self](platform::Vector2) {
            if (auto* sounds = self.Get()) sounds->OnBrushMoved();
        };
        add(painter->OnPaintingStart.Subscribe(moved));
        add(painter->OnPainting.Subscribe(moved));
        add(painter->OnPaintingEnd.Subscribe([self](bool) {
            if (auto* sounds = self.Get()) sounds->StopLoop(SoundCue::PaintLoop);
        }));
    }
    if (auto* painting = sources.painting.Get())
        add(painting->InkRanOut.Subscribe([self] {
            if (auto* sounds = self.Get()) {
                sounds->StopLoop(SoundCue::PaintLoop);
                sounds->Play(SoundCue::InkEmpty);
            }
        }));
    if (auto* reveal = sources.playerReveal.Get()) add(reveal->Revealed.Subscribe(play(SoundCue::SkinReveal)));
    if (auto* countdown = sources.countdown.Get())
        add(countdown->CountdownShown.Subscribe([self](int value) {
            if (auto* sounds = self.Get()) sounds->Play(value > 0 ? SoundCue::CountdownTick : SoundCue::CountdownGo);
        }));
    if (auto* player = sources.player.Get()) {
        platform::Ref<CharacterBehaviour> runner = player;
        // States are compared by address with the runner's own state objects. Entering any state
        // other than climbing ends the climb loop, so no separate leave event is needed.
        add(player->StateEntered.Subscribe([self, runner](CharacterBehaviour::StateType& state) {
            auto* sounds = self.Get();
            auto* who = runner.Get();
            if (!sounds || !who) return;
            if (&state == &who->SwimState()) sounds->Play(SoundCue::Splash);
            if (&state == &who->ClimbState())
                sounds->Play(SoundCue::Climb);
            else
                sounds->StopLoop(SoundCue::Climb);
        }));
        add(player->WallBroken.Subscribe(play(SoundCue::BrickBreak)));
    }
    if (auto* settings = sources.settings.Get())
        add(settings->SoundSwitched.Subscribe([self](bool on) {
            if (auto* sounds = self.Get()) sounds->SetSoundOn(on);
        }));
    if (auto* coins = sources.coins.Get()) {
        add(coins->CoinsBurst.Subscribe(play(SoundCue::CoinsFly)));
        add(coins->CoinArrived.Subscribe(play(SoundCue::CoinLand)));
    }
}

bool GameSounds::SoundOn() const { return PlayerData::Instance().SoundOrDefault(); }

// Brings the device's mute in line with the stored setting, which may have changed without going
// through SetSoundOn. Needs a device to be set.
bool GameSounds::Audible() {
    const bool on = SoundOn();
    if (_device->IsMuted() == on) _device->SetMuted(!on);
    return on;
}

// The setting is stored first because SwitchMusic reads it back through Audible. Switching off
// keeps _music, so switching on can resume that cue; it is reset before the call, or SwitchMusic
// would see the same cue and return early.
void GameSounds::SetSoundOn(bool on) {
    PlayerData::Instance().SetSound(on);
    if (!_device) return;
    _device->SetMuted(!on);
    if (!on) {
        for (size_t i = 0; i < _loopVoices.size(); ++i) StopLoop(static_cast<SoundCue>(i));
        _device->StopMusic();
    } else if (_music) {
        const SoundCue music = *_music;
        _music.reset();
        SwitchMusic(music);
    }
}

void GameSounds::Play(SoundCue cue) {
    if (!_device) return;
    const SoundEntry& entry = _table[cue];
    if (entry.music) {
        SwitchMusic(cue);
        return;
    }
    if (!Audible()) return;
    // Lets callers ask for a loop repeatedly, as each brush move does, without stacking voices.
    if (entry.loop && IsLoopPlaying(cue)) return;
    Traced(cue);
    // A loop is on until stopped even where nothing is heard (no device), like the game's state.
    if (entry.loop) _loopOn[Index(cue)] = true;
    const auto& variants = _variants[Index(cue)];
    if (variants.empty()) return;
    const auto variant = variants[_random() % variants.size()];
    float volume = entry.volume;
    // The variation only lowers the volume: with volume 0.8 and variation 0.25 the factor runs
    // from 1 down to 0.75, giving 0.8 to 0.6.
    if (entry.volumeVariation > 0) volume *= 1 - entry.volumeVariation * static_cast<float>(_random() % 1001) / 1000.0f;
    const int voice = _device->Play(variant, volume, entry.loop);
    if (entry.loop) _loopVoices[Index(cue)] = voice;
}

// Play calls this before it looks for a loaded sample, so the trace also lists cues that have
// none.
void GameSounds::Traced(SoundCue cue) const {
    nlohmann::json fields{{"name", std::string(SoundCueName(cue))}};
    // Where the sound starts in the mix: the device's count of mixed frames.
    if (_device->IsOpen()) fields["frame"] = _device->FramesMixed();
    Trace::Write("SoundPlayed", fields);
}

// The flag decides, not the voice: a loop can be on with voice -1 when no sample was loaded, and
// it must still be switched off here so that it can start again.
void GameSounds::StopLoop(SoundCue cue) {
    if (!_loopOn[Index(cue)]) return;
    _loopOn[Index(cue)] = false;
    int& voice = _loopVoices[Index(cue)];
    if (_device && voice >= 0) _device->Stop(voice, 0.08f);
    voice = -1;
}

void GameSounds::SwitchMusic(std::optional<SoundCue> music) {
    if (music == _music) return;
    // Recorded before the audibility check, so a change made while sound is off still takes effect
    // once SetSoundOn(true) runs.
    _music = music;
    if (!Audible()) return;
    if (!music) {
        _device->StopMusic(MusicFade);
        return;
    }
    Traced(*music);
    const auto& variants = _variants[Index(*music)];
    if (!variants.empty()) _device->PlayMusic(variants.front(), _table[*music].volume, MusicFade);
}

// Painting music carries on through PreparingToRun until the countdown replaces it, and the race
// music then lasts until Finished.
void GameSounds::OnPhaseChanged(GamePhaseType phase) {
    switch (phase) {
        case GamePhaseType::Painting:
            SwitchMusic(SoundCue::MusicPainting);
            break;
        case GamePhaseType::PreparingToRun:
            StopLoop(SoundCue::PaintLoop);
            break;
        case GamePhaseType::CountDown:
            SwitchMusic(SoundCue::MusicRace);
            break;
        case GamePhaseType::Running:
            break;
        case GamePhaseType::Finished:
            StopLoop(SoundCue::Climb);
            SwitchMusic(std::nullopt);
            break;
    }
}

void GameSounds::OnBodyPartChanged(BodyPartType part) {
    // Zooming in sounds on the selection itself; this is the way back to the board.
    const bool zoomed = part != BodyPartType::None;
    // Only the step from a body part to None sounds here; going from one part to another, or None
    // arriving twice, plays nothing.
    if (_zoomedIn && !zoomed) Play(SoundCue::CanvasZoom);
    _zoomedIn = zoomed;
    if (!zoomed) StopLoop(SoundCue::PaintLoop);
}

// The time is updated on every move, even when the loop is already on and Play returns early;
// OnFrame measures idleness from it.
void GameSounds::OnBrushMoved() {
    _lastBrushMove = static_cast<float>(platform::Time::unscaledTime());
    Play(SoundCue::PaintLoop);
}

// A brush held still sends no event, so the paint loop is ended by timeout. Unscaled time keeps
// this working when the game's time scale is zero.
void GameSounds::OnFrame() {
    if (IsLoopPlaying(SoundCue::PaintLoop) &&
        static_cast<float>(platform::Time::unscaledTime()) - _lastBrushMove > BrushIdleTime)
        StopLoop(SoundCue::PaintLoop);
}

void GameSounds::OnAppPause(bool paused) {
    if (_device) _device->SetPaused(paused);
}

// Connections go first, so no event can start a sound while the rest is being stopped. StopLoop
// ignores cues that aren't on, so going through all of them is fine.
void GameSounds::StopEverything() {
    _connections.clear();
    if (!_device) return;
    for (size_t i = 0; i < _loopVoices.size(); ++i) StopLoop(static_cast<SoundCue>(i));
    _device->StopMusic();
}

void GameSounds::OnDestroyed() {
    StopEverything();
    // With no device, later calls to Play, SetSoundOn and OnAppPause leave audio alone.
    _device = nullptr;
}

}  // namespace game
