/*
 * Looks up the level being played in the running engine's scene, first through the in-game
 * controller and then by a direct search.
 */
#include "game/painting/CurrentLevel.h"

#include "game/loop/InGameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "platform/scene/Engine.h"

namespace Game::Scripts::Painting {

CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour* CurrentLevel() {
    platform::Engine* engine = platform::Engine::Current();
    if (!engine) return nullptr;
    // A controller that has no current level yet also falls through to the search.
    if (auto* inGame = engine->scene().FindFirst<Controllers::InGameController>())
        if (auto* level = inGame->CurrentLevel()) return level;
    return engine->scene().FindFirst<CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour>();
}

}  // namespace Game::Scripts::Painting
