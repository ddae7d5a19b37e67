#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"

namespace platform {

// The loaded scene: its root objects in order.
class Scene {
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    std::vector<GameObject*> RootObjects() const;
    size_t RootCount() const { return _roots.size(); }

    // First component of type T on an object active in hierarchy, in hierarchy order.
    template <typename T>
    T* FindFirst() const {
        for (auto& root : _roots)
            if (T* t = root->GetComponentInChildren<T>(false)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& root : _roots)
            for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        return out;
    }
    // First object with this name, active or not, searching depth first.
    GameObject* Find(std::string_view name) const;

    // Destroys every root object that does not survive scene loads.
    void UnloadForNewLoad();
    // Destroys every root object.
    void DestroyAll();

private:
    friend class GameObject;
    friend class Transform;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

}  // namespace platform
