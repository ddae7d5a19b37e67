#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace platform {

class Scene;
class Engine;

// A node of the scene: name, tag, layer, active flag, transform, components and owned children.
class GameObject final : public Object {
public:
    // Creates an object in the current engine's scene, under `parent` when given.
    static GameObject& Create(std::string name = "GameObject", Transform* parent = nullptr);
    // Marks the object (with its children) for destruction at the end of this frame, or after
    // `delaySeconds` of game time.
    static void Destroy(GameObject* object, float delaySeconds = 0.0f);
    static void Destroy(Component* component, float delaySeconds = 0.0f);
    // Destroys at once, with the usual callbacks.
    static void DestroyImmediate(GameObject* object);

    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    bool IsDestroyRequested() const { return _destroyRequested; }

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    void SetParent(Transform* parent, bool worldPositionStays = true);

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->_callsFrame = detail::OverridesOnFrame<T>();
        c->_callsPhysicsStep = detail::OverridesOnPhysicsStep<T>();
        T& ref = *c;
        AttachComponent(std::move(c));
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->_destroyRequested) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->_destroyRequested) out.push_back(t);
        return out;
    }
    // Calls fn(T&) for each component of type T, as GetComponents lists them, without the list.
    template <typename T, typename Fn>
    void ForEachComponent(Fn&& fn) const {
        for (auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->_destroyRequested) fn(*t);
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : _transform.Children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() {
        for (Transform* t = &_transform; t; t = t->Parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Only for root objects: kept when the scene is reset for a new load.
    bool SurvivesSceneLoad() const { return _survivesSceneLoad; }
    void SetSurvivesSceneLoad(bool survive);

private:
    friend class Scene;
    friend class Transform;
    friend class Engine;
    friend class Component;

    explicit GameObject(std::string name);
    void AttachComponent(std::unique_ptr<Component> component);
    // OnCreate (once) and OnActivated for a component of an object active in hierarchy.
    static void ActivateComponent(Engine& engine, Component& c);
    static void DeactivateComponents(Engine& engine, GameObject& go);
    void RefreshActiveInHierarchy();
    int RootIndex() const;
    void SetRootIndex(int index);
    std::unique_ptr<GameObject> ReleaseFromOwner();
    void CollectSubtree(std::vector<GameObject*>& out);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->_destroyRequested) out.push_back(t);
        for (Transform* child : _transform.Children()) child->gameObject().CollectInChildren<T>(out, includeInactive);
    }

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroyRequested = false;
    bool _survivesSceneLoad = false;
    bool _inScene = false;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<GameObject>> _ownedChildren;
};

}  // namespace platform
