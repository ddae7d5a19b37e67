/*
 * Looks up the controller on every call and stores nothing, so the answer follows a change of
 * level.
 */
#include "game/loop/CurrentLevel.h"

#include "game/loop/InGameController.h"

namespace Game::Scripts::Controllers {

CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour* CurrentLevel() {
    InGameController* controller = InGameController::FindInstance();
    return controller ? controller->CurrentLevel() : nullptr;
}

}  // namespace Game::Scripts::Controllers
