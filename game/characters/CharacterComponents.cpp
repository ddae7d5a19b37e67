/*
 * Registers component factories that prefab loading can look up by type name. Each factory first
 * rejects unexpected keys, then adds its component to the given object and copies the prefab
 * fields into it.
 */
#include "game/characters/CharacterComponents.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "game/characters/BrickBehaviour.h"
#include "game/characters/WheelBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

namespace {
// Reports each key outside the allowed list, so a misspelt field is not silently ignored. The
// "type" key is accepted for every component and need not be listed.
void OnlyFields(const platform::PrefabFields& f, std::initializer_list<std::string> allowed) {
    for (const std::string& key : f.Keys()) {
        if (key == "type") continue;
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) f.Fail(key, "unknown field");
    }
}
}  // namespace

void RegisterCharacterComponents() {
    using platform::ComponentRegistry;
    using platform::GameObject;
    using platform::PrefabFields;
    ComponentRegistry::Register("BrickBehaviour", [](GameObject& go, const PrefabFields& f) {
        OnlyFields(f, {"boxCollider", "health"});
        auto& wall = go.AddComponent<BrickBehaviour>();
        wall._boxColliderPath = f.GetString("boxCollider", std::string());
        float health = f.GetFloat("health", 100.0f);
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // health.
        if (!(health > 0)) f.Fail("health", "must be above 0");
        wall.SetHealth(health);
    });
    ComponentRegistry::Register("WheelBehaviour", [](GameObject& go, const PrefabFields& f) {
        OnlyFields(f, {"rotationSpeed"});
        go.AddComponent<WheelBehaviour>()._rotationSpeed = f.GetFloat("rotationSpeed");
    });
    ComponentRegistry::Register("BillboardBehaviour", [](GameObject& go, const PrefabFields& f) {
        OnlyFields(f, {});
        go.AddComponent<BillboardBehaviour>();
    });
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
