/*
 * Turns the fields of a level prefab into components. Both factories first refuse unknown fields;
 * the level's then reads and checks its values and only afterwards adds the component, so a
 * refused prefab leaves no half-filled one behind. The level's references stay path strings here;
 * the component looks the objects up itself in OnCreate.
 */
#include "game/loop/LoopComponents.h"

#include <initializer_list>
#include <string>

#include "game/loop/FinishBehaviour.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"

namespace Game::Scripts {

namespace {

using namespace CpiTemplate::Game::Scripts::Behaviours;

// A misspelt field would silently fall back to a default: refuse it.
void CheckFields(const platform::PrefabFields& f, std::initializer_list<std::string_view> known) {
    for (const std::string& key : f.Keys()) {
        // Names the component itself, so it is accepted without being in any list.
        if (key == "type") continue;
        bool found = false;
        for (auto k : known) found = found || k == key;
        if (!found) f.Fail(key, "is not a field of " + f.GetString("type"));
    }
}

std::string RequiredPath(const platform::PrefabFields& f, std::string_view key) {
    std::string path = f.GetString(key);
    // VyxLevelBehaviour skips an empty path without a message, which would leave the reference
    // unset.
    if (path.empty()) f.Fail(key, "must name an object of the level");
    return path;
}

}  // namespace

void RegisterLoopComponents() {
    platform::ComponentRegistry::Register(
        "VyxLevelBehaviour", [](platform::GameObject& go, const platform::PrefabFields& f) {
            // Has to list every field read below: a field left out here is refused before it is
            // read.
            CheckFields(
                f, {"playerSpawnPoint", "botSpawnPoints", "startTransform", "finishTransform", "miniGameTags", "sky"});
            LevelReferencePaths paths;
            paths.playerSpawnPoint = RequiredPath(f, "playerSpawnPoint");
            // Only the key is required: an empty list passes the checks here and gives a level
            // without bot spawn points.
            if (!f.Has("botSpawnPoints")) f.Fail("botSpawnPoints", "is missing");
            paths.botSpawnPoints = f.GetStrings("botSpawnPoints");
            for (auto& p : paths.botSpawnPoints)
                if (p.empty()) f.Fail("botSpawnPoints", "holds an empty path");
            paths.startTransform = RequiredPath(f, "startTransform");
            paths.finishTransform = RequiredPath(f, "finishTransform");

            MiniGameTagDictionary tags;
            auto entries = f.Array("miniGameTags");
            if (entries.empty()) f.Fail("miniGameTags", "must list the section tag of each mini-game");
            for (const auto& entry : entries) {
                std::string typeName = entry.GetString("type");
                auto type = ParseMiniGameType(typeName);
                // The value of type is read below without another check, so Fail must not return.
                if (!type) entry.Fail("type", "unknown mini-game '" + typeName + "' (Swim, Climb, Run, Hit or Lift)");
                std::string tag = entry.GetString("tag");
                if (tag.empty()) entry.Fail("tag", "must not be empty");
                if (tags.ContainsKey(*type)) entry.Fail("type", "mini-game '" + typeName + "' is listed twice");
                tags.Add(*type, tag);
            }

            ::Game::Scripts::Behaviours::SkyMaterial sky;
            auto skyFields = f.Object("sky");
            sky.top = skyFields.GetColor("top");
            sky.bottom = skyFields.GetColor("bottom");

            auto& level = go.AddComponent<VyxLevelBehaviour>();
            // OnCreate resolves these paths, so they have to be in place before it runs.
            level._paths = std::move(paths);
            level._miniGameTagDictionary = std::move(tags);
            level._skybox = sky;
        });
    platform::ComponentRegistry::Register("FinishBehaviour",
                                          [](platform::GameObject& go, const platform::PrefabFields& f) {
                                              // With an empty list, "type" is the one key
                                              // accepted.
                                              CheckFields(f, {});
                                              go.AddComponent<FinishBehaviour>();
                                          });
}

}  // namespace Game::Scripts
