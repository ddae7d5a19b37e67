/*
 * Builds each level once, out of play, and throws at the first thing that breaks the expected
 * layout. ValidateLevel instantiates the prefab under an inactive holder, CheckLevelTree walks the
 * result from the root component to the paths, the sections and the finish, and the holder is
 * destroyed on success and on failure. Several checks mirror what VyxLevelBehaviour assumes when
 * it runs, so a change there has to be matched here.
 */
#include "game/loop/LevelValidation.h"

#include "game/loop/FinishBehaviour.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Prefab.h"

namespace Game::Scripts {

using namespace CpiTemplate::Game::Scripts::Behaviours;
using platform::PrefabError;
using platform::Transform;

namespace {

// Builds the path from the object upwards, putting each name in front, and leaves out the root: a
// trigger "A" in section "B" gives "Sections/B/A". The root itself gives an empty path.
std::string PathOf(const Transform& t, const Transform& root) {
    std::string path;
    for (const Transform* p = &t; p && p != &root; p = p->Parent()) {
        if (!path.empty()) path.insert(0, "/");
        path.insert(0, p->gameObject().Name());
    }
    return path;
}

bool IsTrigger(platform::GameObject& go, const std::string& tag, const char* layer) {
    auto* box = go.GetComponent<platform::BoxCollider>();
    return box && box->IsTrigger() && go.CompareTag(tag) && go.Layer() == platform::Layers::NameToLayer(layer);
}

// The trigger tagged `tag` among the section's direct children.
platform::GameObject* EntryTrigger(Transform& section, const std::string& tag) {
    for (Transform* child : section.Children())
        if (IsTrigger(child->gameObject(), tag, "Trigger")) return &child->gameObject();
    return nullptr;
}

void CheckLevelTree(platform::GameObject& root, const std::string& file) {
    // Always throws; the code below uses level and finish without another null check because of
    // that.
    auto fail = [&](const std::string& field, const std::string& reason) { throw PrefabError(file, field, reason); };
    auto* level = root.GetComponent<VyxLevelBehaviour>();
    if (!level) fail("components", "the level root needs a VyxLevelBehaviour");

    Transform& rt = root.transform();
    auto resolve = [&](const std::string& field, const std::string& path) {
        // VyxLevelBehaviour only logs an unresolved path and leaves the reference null; here it
        // stops the check.
        if (!rt.Find(path)) fail("components[VyxLevelBehaviour]." + field, "no object at '" + path + "'");
    };
    resolve("playerSpawnPoint", level->_paths.playerSpawnPoint);
    for (auto& p : level->_paths.botSpawnPoints) resolve("botSpawnPoints", p);
    resolve("startTransform", level->_paths.startTransform);
    resolve("finishTransform", level->_paths.finishTransform);

    if (rt.ChildCount() == 0) fail("children", "the level has no sections");
    // VyxLevelBehaviour takes the last child as the section holder without reading its name, so an
    // object added after it would be searched instead.
    Transform& sections = *rt.GetChild(rt.ChildCount() - 1);
    if (sections.gameObject().Name() != "Sections")
        fail("children", "the last child must be \"Sections\", got \"" + sections.gameObject().Name() + "\"");
    if (sections.ChildCount() == 0) fail("Sections", "holds no section");
    for (Transform* section : sections.Children()) {
        std::string where = PathOf(*section, rt);
        const std::string& tag = section->gameObject().Tag();
        bool known = false;
        for (const auto& [type, typeTag] : level->_miniGameTagDictionary) known = known || typeTag == tag;
        if (!known) fail(where, "tag \"" + tag + "\" is not the tag of a mini-game");
        if (!EntryTrigger(*section, tag)) fail(where, "needs an entry trigger tagged \"" + tag + "\" on layer Trigger");
        if (tag == level->_miniGameTagDictionary.At(MiniGameType::Hit)) {
            // One wall per runner's lane, named "BrickWall0", "BrickWall1", ...
            int walls = 0;
            for (Transform* child : section->Children()) {
                // With start position 0, rfind matches only at the beginning: "BrickWall12"
                // counts, "OldBrickWall" does not.
                if (child->gameObject().Name().rfind("BrickWall", 0) != 0) continue;
                ++walls;
                if (!child->gameObject().GetComponent<platform::BoxCollider>() || child->ChildCount() == 0)
                    fail(PathOf(*child, rt), "a brick wall needs its collider and bricks");
            }
            if (walls == 0) fail(where, "a Hit section needs its brick walls (\"BrickWall0\", ...)");
        }
    }

    // Cannot be null: the same path was resolved above.
    Transform* finish = rt.Find(level->_paths.finishTransform);
    platform::GameObject& fgo = finish->gameObject();
    auto* finishBox = fgo.GetComponent<platform::BoxCollider>();
    if (!fgo.GetComponent<FinishBehaviour>() || !finishBox || !IsTrigger(fgo, "Finish", "Finish"))
        fail(PathOf(*finish, rt),
             "the finish needs a FinishBehaviour and a trigger BoxCollider tagged Finish on layer Finish");
    if (finishBox->Enabled()) fail(PathOf(*finish, rt), "the finish trigger must start disabled");
}

}  // namespace

void ValidateLevel(const std::string& name) {
    std::string resource = "Levels/Level_" + name;
    auto prefab = platform::Resources::Load(resource);
    if (!prefab) throw PrefabError(platform::Resources::PathFor(resource), "", "the level file does not exist");
    platform::GameObject& holder = platform::GameObject::Create("LevelCheck");
    // Has to be set before Instantiate; under an active holder the level's components would be
    // created.
    holder.SetActive(false);
    try {
        platform::GameObject& root = prefab->Instantiate(&holder.transform());
        CheckLevelTree(root, prefab->File());
    } catch (...) {
        // Removes the half-checked level, then rethrows the same exception, so the caller still
        // gets the file, field and reason.
        platform::GameObject::DestroyImmediate(&holder);
        throw;
    }
    platform::GameObject::DestroyImmediate(&holder);
}

void ValidateLevels(const std::vector<std::string>& names) {
    // The first faulty level ends the run; an empty list passes.
    for (const auto& name : names) ValidateLevel(name);
}

}  // namespace Game::Scripts
