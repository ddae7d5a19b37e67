#include "game/screens/GameBackButton.h"

#include "game/characters/RaceLevel.h"
#include "game/loop/GameContentTypes.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintingController.h"
#include "game/screens/PaintingElement.h"
#include "game/screens/SettingsPopup.h"
#include "kit/navigation/Nav.h"
#include "kit/navigation/OverlayManager.h"
#include "kit/navigation/PanelManager.h"
#include "kit/navigation/PopupManager.h"

namespace Game::Scripts::UI {

using CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::RaceLevel;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;
using ZephyrNavigation::Nav;

bool GameBackButton::HandleBackButton() {
    // A popup (the settings card among them) or an overlay in front: the kit's rule serves it.
    if (auto* popups = Nav::Popup(); popups && popups->ActiveView()) return false;
    if (auto* overlays = Nav::Overlay(); overlays && overlays->ActiveView()) return false;
    auto* panels = Nav::Panel();
    if (!panels || !panels->CompareActiveContentType(GameContentTypes::InGamePanel)) return false;
    auto* level = RaceLevel::CurrentAs<VyxLevelBehaviour>();
    auto* painting = _paintingController.Get();
    auto* element = _paintingElement.Get();
    if (!level || level->GamePhase() != GamePhaseType::Painting || !painting || !element) return false;
    if (painting->CurrentPaintingBodyPart() != BodyPartType::None) {
        element->OnDoneButtonClicked.Raise();
        return true;
    }
    // The camera is still flying to the chosen canvas: nothing to go back from yet.
    if (painting->CurrentPaintableElement()) return true;
    return OpenSettingsPopup();
}

}  // namespace Game::Scripts::UI
