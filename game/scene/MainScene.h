#pragma once

#include <vector>

#include "game/audio/GameSounds.h"
#include "game/config/Tuning.h"
#include "game/core/ITutorialPlayer.h"
#include "game/painting/PaintingScene.h"
#include "game/screens/SaveFailureNotice.h"
#include "game/screens/ScreenBuilder.h"
#include "platform/core/Object.h"
#include "platform/core/Result.h"
#include "platform/scene/GameObject.h"

namespace ZephyrNavigation {
class PanelManager;
}
namespace platform {
class AudioDevice;
}
namespace Game::Scripts::UI {
class SettingsPopup;
}

namespace game {

struct MainSceneOptions {
    // The backend controller; off for runs that open the start-up gate themselves (tests).
    bool withBackendController = true;
    // The real HUD and game-over screen; off, plain panels stand in (the game-over one completes at
    // once), for loop tests that do not press the screens' buttons.
    bool withScreens = true;
    // Skin parts, the board of canvases and the painting controller; off, nothing owns the
    // painting and preparing phases but the caller.
    bool withPainting = true;
    // The sound device the game's sounds play on (the program owns it; closed when headless);
    // none: the scene has no sound at all.
    platform::AudioDevice* audio = nullptr;
    // Who plays the hints; none: the screens' tutorial controller, or without screens a player
    // with no visuals.
    ::Game::Scripts::TutorialPlayerRef tutorials{};
};

// The objects of the main scene, for the program and for tests.
struct MainScene {
    platform::Ref<platform::GameObject> backend;
    platform::Ref<platform::GameObject> analytics;
    platform::Ref<platform::GameObject> navigation;
    platform::Ref<ZephyrNavigation::PanelManager> panelManager;
    platform::Ref<platform::GameObject> controllers;
    platform::Ref<platform::GameObject> player;
    std::vector<platform::Ref<platform::GameObject>> bots;
    platform::Ref<platform::GameObject> mainCamera;
    platform::Ref<platform::GameObject> runCamera;
    platform::Ref<platform::GameObject> light;
    platform::Ref<platform::GameObject> crossfade;
    platform::Ref<platform::GameObject> confetti;
    platform::Ref<GameSounds> sounds;
    platform::Ref<::Game::Scripts::UI::SettingsPopup> settingsPopup;
    platform::Ref<Game::ZephyrTemplates::UI::SaveFailureNotice> saveNotice;
    PaintingScene painting;
    Screens screens;
    // The hints' player handed to the player's runner, the painting and in-game controllers.
    ::Game::Scripts::TutorialPlayerRef tutorials;
};

// Builds the game's one scene in the current engine from the tuning values, in this order: the
// trace bindings, the backend controller, the analytics router's holder, the navigation holder
// with its panel manager and panel views, the player's runner and the bots, the cameras, the
// light, the crossfade overlay, the confetti and the notice shown while progress cannot be
// saved, and last the game's controllers (activated once everything they reach exists, which
// opens the loading panel and waits on the start-up gate); with an audio device, the game's
// sounds bound to them. Call after LoadGameContent, with the preferences store open and, when
// the backend controller is wanted, the backend settings applied. The skins, screens, sounds and
// sprites are read on the way; one that fails to load fails the build, naming the file.
platform::Result<MainScene> BuildMainScene(const Tuning& tuning, const MainSceneOptions& options = {});

// The game as the program starts it: the main scene, the common screens' handlers, the touch
// input catcher and, with `autoplay`, the built-in player; its sounds on `audio` when given.
platform::Result<MainScene> BuildGame(const Tuning& tuning, bool autoplay, platform::AudioDevice* audio = nullptr);

}  // namespace game
