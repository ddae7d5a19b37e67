/*
 * Creates, re-parents, activates and destroys the nodes of the scene tree. Each node in the tree
 * is owned by a unique_ptr, either in its parent's _ownedChildren or in the scene's _roots, while
 * the transforms keep their own list of children, so moving a node has to update both. Changes of
 * the active state go through RefreshActiveInHierarchy, which hands components to
 * ActivateComponent or DeactivateComponents. Callbacks run from here may add components or destroy
 * objects, so the walks that call them hold Refs and read sizes again on each turn.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneShape.h"

namespace platform {

GameObject::GameObject(std::string name) : _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() {
    ExpireHandles();
    // Children first, while this object's transform still exists for them to detach from.
    _ownedChildren.clear();
    // Components go while the name and transform members still exist, since members are destroyed
    // only after this body ends.
    _components.clear();
}

// The reference stays valid when the unique_ptr moves into its owner list, because only the
// pointer moves. The active state is copied from the parent directly: a new object has no
// components yet, so nobody needs to be notified.
GameObject& GameObject::Create(std::string name, Transform* parent) {
    Engine& engine = Engine::Get();
    std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
    GameObject& ref = *go;
    ref._inScene = true;
    SceneShape::Changed();
    if (parent) {
        GameObject& owner = parent->gameObject();
        owner._ownedChildren.push_back(std::move(go));
        parent->AttachChild(&ref._transform, -1);
        ref._activeInHierarchy = owner._activeInHierarchy;
    } else {
        engine.scene()._roots.push_back(std::move(go));
        ref._activeInHierarchy = true;
    }
    return ref;
}

// On an inactive object the component is only stored. Its OnCreate waits until
// RefreshActiveInHierarchy finds the object active.
void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c._gameObject = this;
    c.ConcreteType();  // learnt now, while the object is whole
    SceneShape::Changed();
    _components.push_back(std::move(component));
    if (_activeInHierarchy && !_destroyRequested) ActivateComponent(Engine::Get(), c);
}

void GameObject::ActivateComponent(Engine& engine, Component& c) {
    if (!c._created) {
        // Set before the callback, so activation re-entered from OnCreate cannot create the
        // component twice.
        c._created = true;
        engine.Register(&c);
        c.OnCreate();
    }
    // Tested after OnCreate, which may have disabled the component, switched its object off or
    // asked for destruction. A disabled component on an active object thus gets OnCreate but no
    // OnActivated. _activatedNotified keeps OnActivated and OnDeactivated strictly paired.
    if (c._enabled && !c._activatedNotified && !c._destroyRequested && c.gameObject().ActiveInHierarchy()) {
        c._activatedNotified = true;
        c.OnActivated();
    }
}

void GameObject::DeactivateComponents(Engine& engine, GameObject& go) {
    Ref<GameObject> alive(&go);
    for (size_t i = 0; alive && i < go.Components().size(); ++i) {
        Component& c = *go.Components()[i];
        // Routines stop even for a component that never had OnActivated; only the callback depends
        // on the flag.
        engine.Routines().StopAllFor(&c);
        if (c._activatedNotified) {
            c._activatedNotified = false;
            c.OnDeactivated();
        }
    }
}

// Lists a parent before its children, an order RefreshActiveInHierarchy relies on.
void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (Transform* c : _transform.Children()) c->gameObject().CollectSubtree(out);
}

void GameObject::RefreshActiveInHierarchy() {
    SceneShape::Changed();
    Engine& engine = Engine::Get();
    std::vector<GameObject*> raw;
    CollectSubtree(raw);
    // Converted to Refs before any callback runs, since a callback may destroy objects further
    // down the list.
    std::vector<Ref<GameObject>> subtree(raw.begin(), raw.end());
    for (auto& ref : subtree) {
        GameObject* go = ref.Get();
        if (!go || go->_destroyRequested) continue;
        Transform* parent = go->_transform.Parent();
        // The parent was updated earlier in the walk, so its flag is current. If A is switched on,
        // its child B has _activeSelf false and B's child C has it true, B stays off and C reads
        // B's false and stays off too.
        bool now = go->_activeSelf && (!parent || parent->gameObject()._activeInHierarchy);
        if (now == go->_activeInHierarchy) continue;
        go->_activeInHierarchy = now;
        if (now) {
            for (size_t i = 0; ref && i < go->_components.size(); ++i) {
                // A component's callback may have switched this object off again; the remaining
                // components must not be activated then.
                if (!go->_activeInHierarchy) break;
                ActivateComponent(engine, *go->_components[i]);
            }
        } else {
            DeactivateComponents(engine, *go);
        }
    }
}

// Under an inactive parent this changes only _activeSelf: the refresh computes the same hierarchy
// state as before and sends no callbacks.
void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActiveInHierarchy();
}

// Unlinks the object and passes ownership to the caller, who must store the result in another
// owner list or the object dies with it.
std::unique_ptr<GameObject> GameObject::ReleaseFromOwner() {
    SceneShape::Changed();
    std::vector<std::unique_ptr<GameObject>>* list;
    if (Transform* p = _transform.Parent()) {
        list = &p->gameObject()._ownedChildren;
        p->DetachChild(&_transform);
    } else {
        list = &Engine::Get().scene()._roots;
    }
    auto it = std::find_if(list->begin(), list->end(), [this](auto& u) { return u.get() == this; });
    if (it == list->end()) throw std::logic_error("GameObject '" + _name + "' is not held by its owner");
    std::unique_ptr<GameObject> self = std::move(*it);
    list->erase(it);
    return self;
}

void GameObject::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _transform.Parent()) return;
    if (parent && parent->IsChildOf(_transform)) {
        Log::Error("Cannot parent '" + _name + "' under its own descendant '" + parent->gameObject().Name() + "'");
        return;
    }
    // World values are read before the object leaves its old parent, because they depend on that
    // parent.
    Vector3 pos = _transform.Position();
    Quaternion rot = _transform.Rotation();
    Vector3 scale = _transform.LossyScale();

    std::unique_ptr<GameObject> self = ReleaseFromOwner();
    _survivesSceneLoad = false;
    if (parent) {
        parent->gameObject()._ownedChildren.push_back(std::move(self));
        parent->AttachChild(&_transform, -1);
    } else {
        Engine::Get().scene()._roots.push_back(std::move(self));
        _transform.MarkDirty();
    }
    if (worldPositionStays) {
        _transform.SetPosition(pos);
        _transform.SetRotation(rot);
        Vector3 parentScale = parent ? parent->LossyScale() : Vector3::one();
        // Turns a world scale into a local one. World 2 under a parent scale of 4 gives 0.5; a
        // parent scale of about zero leaves 2 as it is instead of dividing.
        auto div = [](float a, float b) { return std::fabs(b) < 1e-9f ? a : a / b; };
        _transform.SetLocalScale(
            {div(scale.x, parentScale.x), div(scale.y, parentScale.y), div(scale.z, parentScale.z)});
    }
    // The new parent may differ in active state from the old one, so the moved subtree can switch
    // on or off here.
    RefreshActiveInHierarchy();
}

int GameObject::RootIndex() const {
    auto& roots = Engine::Get().scene()._roots;
    for (size_t i = 0; i < roots.size(); ++i)
        if (roots[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::SetRootIndex(int index) {
    auto& roots = Engine::Get().scene()._roots;
    auto it = std::find_if(roots.begin(), roots.end(), [this](auto& u) { return u.get() == this; });
    if (it == roots.end()) return;
    SceneShape::Changed();
    std::unique_ptr<GameObject> self = std::move(*it);
    roots.erase(it);
    // Clamped after the erase, so the index counts the other roots. With three roots, index 5
    // becomes 2, which is the end.
    index = std::clamp(index, 0, static_cast<int>(roots.size()));
    roots.insert(roots.begin() + index, std::move(self));
}

void GameObject::SetSurvivesSceneLoad(bool survive) {
    if (_transform.Parent()) {
        Log::Warning("Only root objects can survive scene loads: '" + _name + "'");
        return;
    }
    _survivesSceneLoad = survive;
}

void GameObject::Destroy(GameObject* object, float delaySeconds) {
    if (!object || object->_destroyRequested) return;
    Engine::Get().QueueDestroy(object, delaySeconds);
}

void GameObject::Destroy(Component* component, float delaySeconds) {
    if (!component || component->_destroyRequested) return;
    Engine::Get().QueueDestroy(component, delaySeconds);
}

void GameObject::DestroyImmediate(GameObject* object) {
    if (!object || object->_destroyRequested) return;
    Engine& engine = Engine::Get();
    std::vector<GameObject*> raw;
    object->CollectSubtree(raw);
    // The whole subtree is marked before any callback, so a nested Destroy on one of these objects
    // returns early and components added meanwhile are not activated.
    for (GameObject* go : raw) go->_destroyRequested = true;
    SceneShape::Changed();
    std::vector<Ref<GameObject>> subtree(raw.begin(), raw.end());

    // Every OnDeactivated in the subtree comes before the first OnDestroyed. A component that
    // never had OnCreate gets no OnDestroyed either.
    for (auto& ref : subtree)
        if (ref) DeactivateComponents(engine, *ref);
    for (auto& ref : subtree) {
        for (size_t i = 0; ref && i < ref->_components.size(); ++i) {
            Component& c = *ref->_components[i];
            c._destroyRequested = true;
            SceneShape::Changed();
            if (c._created) c.OnDestroyed();
        }
    }
    // The engine's lists hold raw component pointers, so they must be cleared of these before the
    // memory is freed below.
    for (auto& ref : subtree)
        if (ref)
            for (auto& c : ref->_components) engine.Unregister(c.get());

    if (Ref<GameObject> alive(object); alive) {
        std::unique_ptr<GameObject> doomed = object->ReleaseFromOwner();
        doomed.reset();
    }
}

}  // namespace platform
