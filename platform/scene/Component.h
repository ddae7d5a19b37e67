#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/routines/Routine.h"
#include "platform/scene/ComponentType.h"

namespace platform {

class GameObject;
class Transform;
class Collider;

namespace detail {
// The engine's lists of components, each in creation order: every component, and those whose
// class has an OnFrame or OnPhysicsStep of its own (the others need no call).
enum class ComponentList : uint8_t { All, Frame, PhysicsStep };
constexpr int kComponentLists = 3;
}  // namespace detail

// A behaviour attached to a GameObject. Engine callbacks are empty by default; docs/ARCHITECTURE.md
// ("Component lifecycle") says when each one runs.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // Whether OnCreate has run.
    bool IsCreated() const { return _created; }

    // Starts a routine hosted by this component; its first step runs inside this call.
    // Deactivating or destroying the host object stops it.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Type name used in log lines and prefab errors.
    virtual std::string TypeName() const;
    // The concrete class's entry in the type table (what the component is, for fast lookups).
    const detail::ComponentType& ConcreteType() const {
        if (!_type) _type = &detail::ComponentType::Of(typeid(*this));
        return *_type;
    }

    virtual void OnCreate() {}
    virtual void OnActivated() {}
    virtual void OnBegin() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnDeactivated() {}
    virtual void OnDestroyed() {}
    virtual void OnVolumeEntered(Collider& other) {}
    virtual void OnAppPause(bool paused) {}
    virtual void OnAppFocus(bool focused) {}
    virtual void OnAppQuit() {}
    // Named handler called by animation events; returns false when the name is not handled.
    virtual bool OnAnimationEvent(const std::string& name) { return false; }

private:
    friend class GameObject;
    friend class Engine;

    GameObject* _gameObject = nullptr;
    mutable const detail::ComponentType* _type = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _begun = false;
    bool _activatedNotified = false;  // OnActivated ran without a matching OnDeactivated
    bool _destroyRequested = false;
    bool _callsFrame = true;  // the class overrides OnFrame (or it could not be told)
    bool _callsPhysicsStep = true;
    int _listIndex[detail::kComponentLists] = {-1, -1, -1};  // place in each engine list, or -1
};

namespace detail {
// Whether T (or a class between it and Component) overrides the callback; an override that
// cannot be seen from here counts as one.
template <typename T>
constexpr bool OverridesOnFrame() {
    if constexpr (requires { &T::OnFrame; })
        return !std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
    else
        return true;
}
template <typename T>
constexpr bool OverridesOnPhysicsStep() {
    if constexpr (requires { &T::OnPhysicsStep; })
        return !std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>;
    else
        return true;
}
}  // namespace detail

// `c` as a T (a component class or an interface it implements), or none: a `dynamic_cast`
// whose answer is remembered per pair of classes.
template <typename T>
T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    const detail::ComponentType& type = c->ConcreteType();
    const uint32_t query = detail::ComponentQueryId<std::remove_cv_t<T>>();
    int32_t offset = type.OffsetOf(query);
    if (offset == detail::ComponentType::kUnknown) {
        T* t = dynamic_cast<T*>(c);
        offset = t ? static_cast<int32_t>(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c))
                   : detail::ComponentType::kNotA;
        type.Learn(query, offset);
    }
    if (offset == detail::ComponentType::kNotA) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}

}  // namespace platform
