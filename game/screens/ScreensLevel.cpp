#include "game/screens/ScreensLevel.h"

#include "platform/scene/GameObject.h"

#include "game/loop/InGameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "platform/scene/Engine.h"

namespace Game::Scripts::UI {

CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour* CurrentScreensLevel() {
    platform::Engine* engine = platform::Engine::Current();
    if (!engine) return nullptr;
    // A scene search, not Instance(): screens also live in scenes without the game loop.
    if (auto* inGame = engine->scene().FindFirst<Controllers::InGameController>())
        if (auto* level = inGame->CurrentLevel()) return level;
    return engine->scene().FindFirst<CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour>();
}

}  // namespace Game::Scripts::UI
