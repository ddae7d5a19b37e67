#pragma once

#include <array>
#include <optional>
#include <random>
#include <vector>

#include "game/audio/SoundTable.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace platform {
class ScreenPainter;
}
namespace CpiTemplate::Game::Scripts::Behaviours {
class CharacterBehaviour;
class PaintedTextureBehaviour;
enum class GamePhaseType;
enum class BodyPartType;
}  // namespace CpiTemplate::Game::Scripts::Behaviours
namespace Game::Scripts::Controllers {
class PaintingController;
}
namespace Game::Scripts::UI {
class RunnerElement;
class SettingsPopup;
}  // namespace Game::Scripts::UI
namespace Game::ZephyrTemplates::UI {
class MovingCoinAnimator;
}

namespace game {

// The scene objects whose events make sounds; any may be absent.
struct GameSoundSources {
    platform::Ref<CpiTemplate::Game::Scripts::Behaviours::CharacterBehaviour> player;
    platform::Ref<CpiTemplate::Game::Scripts::Behaviours::PaintedTextureBehaviour> playerReveal;
    platform::Ref<::Game::Scripts::Controllers::PaintingController> painting;
    platform::Ref<platform::ScreenPainter> painter;
    platform::Ref<::Game::Scripts::UI::RunnerElement> countdown;
    platform::Ref<::Game::ZephyrTemplates::UI::MovingCoinAnimator> coins;
    platform::Ref<::Game::Scripts::UI::SettingsPopup> settings;
};

// The game's sound: listens to the game's events (taps, canvas zoom, brush strokes, ink, reveals,
// countdown, the player's obstacles, finish, outcome, coins, phases for the music) and plays the
// table's cue for each on the audio device. Every cue played is a "SoundPlayed" trace line with
// its "name", also without a device (headless). The "Sound" switch of the player's data mutes it.
class GameSounds : public platform::Component {
public:
    // Seconds without a brush movement after which the brush loop stops.
    static constexpr float BrushIdleTime = 0.15f;
    static constexpr float MusicFade = 0.8f;

    // `device` must outlive this component (the program owns it); it may be closed.
    void Bind(platform::AudioDevice& device, SoundTable table, const GameSoundSources& sources);

    // Plays a one-shot cue, starts a loop cue, or switches to a music cue.
    void Play(SoundCue cue);
    void StopLoop(SoundCue cue);
    bool IsLoopPlaying(SoundCue cue) const { return _loopOn[Index(cue)]; }
    // The music the game is in (played or not, with the sound off).
    std::optional<SoundCue> Music() const { return _music; }

    // The persisted "Sound" switch; off silences everything at once.
    bool SoundOn() const;
    void SetSoundOn(bool on);

    void OnFrame() override;
    void OnAppPause(bool paused) override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "GameSounds"; }

private:
    static size_t Index(SoundCue cue) { return static_cast<size_t>(cue); }
    void Connect(const GameSoundSources& sources);
    void OnPhaseChanged(CpiTemplate::Game::Scripts::Behaviours::GamePhaseType phase);
    void OnBodyPartChanged(CpiTemplate::Game::Scripts::Behaviours::BodyPartType part);
    void OnBrushMoved();
    void SwitchMusic(std::optional<SoundCue> music);
    void StopEverything();
    void Traced(SoundCue cue) const;
    // Whether the switch is on, with the device's mute brought in line with it.
    bool Audible();

    platform::AudioDevice* _device = nullptr;
    SoundTable _table;
    // Pre-rendered pitch variants of each cue.
    std::array<std::vector<platform::AudioDevice::SoundId>, SoundCueNames.size()> _variants;
    // A loop is on from its start to its stop, with a device voice or (closed device) without.
    std::array<bool, SoundCueNames.size()> _loopOn{};
    std::array<int, SoundCueNames.size()> _loopVoices{};
    std::optional<SoundCue> _music;
    bool _zoomedIn = false;
    float _lastBrushMove = 0;
    // The variation has its own random source, so sound never changes the game's seeded draws.
    std::minstd_rand _random{20240601u};
    std::vector<platform::ScopedConnection> _connections;
};

}  // namespace game
