#pragma once

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/scene/Component.h"

namespace ZephyrCoroutine {

// The hidden host component that runs every keyed routine and delayed action.
class CoroutineWorker : public platform::Component {
public:
    // Keys of the registered routines, for inspection.
    std::vector<std::string> ActiveCoroutines;

    // The host, created on first use on a scene object "_CoroutineWorker" that survives scene
    // loads.
    static CoroutineWorker& Instance();

    void OnCreate() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "CoroutineWorker"; }

private:
    static inline platform::StaticValue<platform::Ref<CoroutineWorker>> _instance;
    platform::ScopedConnection _started;
    platform::ScopedConnection _finished;
};

}  // namespace ZephyrCoroutine
