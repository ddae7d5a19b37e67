/*
 * Switches a component on and off, hosts its routines and takes it off the engine's lists when it
 * dies. The enabled flag, a pending destroy request and the object's active state together decide
 * whether callbacks and routines may run. Routines are started with the component's address as
 * host, which StopAllRoutines and Engine::Unregister later use to find them.
 */
#include "platform/scene/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneShape.h"

namespace platform {

Component::~Component() {
    ExpireHandles();
    if (_listIndex[0] >= 0 && Engine::Current()) Engine::Current()->Unregister(this);
}

Transform& Component::transform() const { return _gameObject->transform(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    SceneShape::Changed();
    if (!_created || _destroyRequested || !_gameObject->ActiveInHierarchy()) return;
    // The flag flips before the callback runs, so a SetEnabled call made inside it sees the new
    // state and the callbacks stay paired.
    if (enabled && !_activatedNotified) {
        _activatedNotified = true;
        OnActivated();
    } else if (!enabled && _activatedNotified) {
        _activatedNotified = false;
        OnDeactivated();
    }
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyRequested && _gameObject && _gameObject->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!_gameObject || !_gameObject->ActiveInHierarchy() || _destroyRequested) return {};
    // Active in hierarchy, so registered: leaving the engine stops this component's routines.
    return Engine::Get().Routines().Start(std::move(routine), this, LifeToken(), true);
}

void Component::StopRoutine(const RoutineHandle& handle) { Engine::Get().Routines().Stop(handle); }

void Component::StopAllRoutines() { Engine::Get().Routines().StopAllFor(this); }

std::string Component::TypeName() const {
    int status = 0;
    const char* mangled = typeid(*this).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // The demangled buffer comes from malloc; its text is copied here before the free, which also
    // accepts null.
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

}  // namespace platform
