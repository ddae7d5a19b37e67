/*
 * Searches and tears down the tree of objects that hangs from the scene's ordered root list.
 */
#include "platform/scene/Scene.h"

namespace platform {

namespace {
GameObject* FindIn(GameObject& go, std::string_view name) {
    if (go.Name() == name) return &go;
    for (Transform* c : go.transform().Children())
        if (GameObject* hit = FindIn(c->gameObject(), name)) return hit;
    return nullptr;
}
}  // namespace

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    out.reserve(_roots.size());
    for (auto& r : _roots) out.push_back(r.get());
    return out;
}

GameObject* Scene::Find(std::string_view name) const {
    for (auto& r : _roots)
        if (GameObject* hit = FindIn(*r, name)) return hit;
    return nullptr;
}

void Scene::UnloadForNewLoad() {
    std::vector<Ref<GameObject>> doomed;
    // Destroying an object changes _roots, so the doomed ones are gathered first as Refs; the test
    // before each destroy skips one that an earlier destroy already took along.
    for (auto& r : _roots)
        if (!r->SurvivesSceneLoad()) doomed.emplace_back(r.get());
    for (auto& d : doomed)
        if (d) GameObject::DestroyImmediate(d.Get());
}

// Reads _roots afresh on each pass, last root first, so the loop needs DestroyImmediate to take
// the object out of the list.
void Scene::DestroyAll() {
    while (!_roots.empty()) {
        GameObject* last = _roots.back().get();
        GameObject::DestroyImmediate(last);
    }
}

}  // namespace platform
