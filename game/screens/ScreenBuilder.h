#pragma once

#include "game/screens/ScreensTuning.h"
#include "platform/core/Object.h"
#include "platform/core/Result.h"
#include "platform/scene/GameObject.h"

namespace ZephyrNavigation {
class PanelManager;
}
namespace Game::Scripts::UI {
class InGamePanel;
class PaintingElement;
class RevealLabelsElement;
class RunnerElement;
}  // namespace Game::Scripts::UI
namespace Game::ZephyrTemplates::UI {
class GameOverPanel;
class CurrencyElement;
}  // namespace Game::ZephyrTemplates::UI
namespace CpiTemplate::ZephyrFakeLeaderboard {
class LeaderboardTableElement;
}
namespace Game::Scripts::Tutorials {
class TutorialController;
}

namespace game {

// What BuildScreens made, for the scene, the autoplay and tests.
struct Screens {
    platform::Ref<Game::Scripts::UI::InGamePanel> inGamePanel;
    platform::Ref<Game::Scripts::UI::PaintingElement> paintingElement;
    platform::Ref<Game::Scripts::UI::RunnerElement> runnerElement;
    platform::Ref<Game::Scripts::UI::RevealLabelsElement> revealLabels;
    platform::Ref<Game::ZephyrTemplates::UI::GameOverPanel> gameOverPanel;
    platform::Ref<Game::ZephyrTemplates::UI::CurrencyElement> hudCoins;
    platform::Ref<Game::ZephyrTemplates::UI::CurrencyElement> gameOverCoins;
    platform::Ref<CpiTemplate::ZephyrFakeLeaderboard::LeaderboardTableElement> leaderboard;
    platform::Ref<Game::Scripts::Tutorials::TutorialController> tutorialController;
    platform::Ref<platform::GameObject> tutorialCanvas;
};

// Builds the in-game panel ("InGamePanel") and the game-over panel ("GameOverPanel") under
// `panelCanvas` and enters them in the panel manager's definitions (replacing entries of those
// types), then the tutorial hints on a canvas of their own (sorting order 50) with their
// controller, which takes over the game's tutorial hooks. Both panels end inactive; their
// elements are created (and subscribed) here. `countdownStart` comes from the game's tuning.
// Reads the leagues, flags and sprites under "<assets>/screens/"; a missing or malformed file
// fails the build, naming the file (the objects made so far stay; the program stops then).
platform::Result<Screens> BuildScreens(platform::Transform& panelCanvas, ZephyrNavigation::PanelManager& panels,
                                       const Game::Scripts::UI::ScreensTuning& tuning, int countdownStart);

}  // namespace game
