#pragma once

#include <string>

#include "kit/runtime/TypeName.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace ZephyrUtils {

// Base of the single-instance scene components. The first instance found (or created) is
// adopted and set up through OnAwake; any later one destroys its own scene object.
// Subclasses that override OnCreate must call SingletonBehaviour<T>::OnCreate first.
template <typename T>
class SingletonBehaviour : public platform::Component {
public:
    // The adopted instance; searches the scene when none is stored (and logs an error when the
    // scene has none). Null when there is none.
    static T* Instance() {
        if (T* stored = _instance->Get()) return stored;
        T* found = Search();
        _instance = found;
        if (found) {
            found->Awake();
        } else {
            platform::Log::Error(MissingMessage());
        }
        return found;
    }
    static void SetInstance(T* value) { _instance = value; }

    void OnCreate() override {
        T* current = Instance();
        if (!current) {
            T* found = Search();
            _instance = found;
            if (found) {
                found->Awake();
            } else {
                platform::Log::Error(MissingMessage());
            }
            return;
        }
        if (current != static_cast<T*>(this)) platform::GameObject::Destroy(&gameObject());
    }

protected:
    // The subclass's set-up; runs once, for the adopted instance only.
    virtual void OnAwake() = 0;

private:
    void Awake() {
        if (_awoken) return;
        _awoken = true;
        OnAwake();
    }
    static T* Search() {
        platform::Engine* engine = platform::Engine::Current();
        return engine ? engine->scene().template FindFirst<T>() : nullptr;
    }
    static std::string MissingMessage() {
        return "An instance of " + QualifiedTypeName(typeid(T)) + " is needed in the scene, but there is none.";
    }

    static inline platform::StaticValue<platform::Ref<T>> _instance;
    bool _awoken = false;
};

}  // namespace ZephyrUtils
