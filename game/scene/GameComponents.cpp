/*
 * Prepares level content at start-up: component types are registered layer by layer, then the
 * tuning is loaded and its level list validated. Registration comes first because reading the
 * level prefabs needs the types to be known.
 */
#include "game/scene/GameComponents.h"

#include <initializer_list>

#include "game/characters/CharacterComponents.h"
#include "game/loop/LevelValidation.h"
#include "game/loop/LoopComponents.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"
#include "platform/ui/UiComponents.h"

namespace game {

void RegisterGameComponents() {
    auto keep = [](const char* type, auto registerAll) {
        // Re-registering a layer would replace a factory installed on top of it.
        if (!platform::ComponentRegistry::IsRegistered(type)) registerAll();
    };
    // One type name stands for its whole layer: if BoxCollider is already known, this call
    // registers none of the physics types.
    keep("BoxCollider", [] { platform::RegisterPhysicsComponents(); });
    keep("MeshRenderer", [] { platform::RegisterRenderComponents(); });
    keep("Canvas", [] { platform::RegisterUiComponents(); });
    keep("Animator", [] { platform::RegisterAnimationComponents(); });
    keep("VyxLevelBehaviour", [] { Game::Scripts::RegisterLoopComponents(); });

    keep("BrickBehaviour", [] { CpiTemplate::Game::Scripts::Behaviours::RegisterCharacterComponents(); });
}

platform::Result<Tuning> LoadGameContent(const std::string& tuningPath) {
    RegisterGameComponents();
    auto tuning = LoadTuning(tuningPath);
    if (!tuning.Ok()) return tuning;
    // Only a PrefabError becomes a Failure here; an exception of another type passes on to the
    // caller.
    try {
        Game::Scripts::ValidateLevels(tuning->levels);
    } catch (const platform::PrefabError& e) {
        // The engine's prefab reader throws; at start-up a bad level is content like any other.
        return platform::Failure{e.what()};
    }
    return tuning;
}

}  // namespace game
