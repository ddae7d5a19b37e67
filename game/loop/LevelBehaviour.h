#pragma once

#include <functional>

#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"
#include "platform/math/Color.h"
#include "platform/routines/Routine.h"
#include "platform/scene/Component.h"

namespace Game::Scripts::Behaviours {

// A level's sky: a vertical gradient behind the scene.
struct SkyMaterial {
    platform::Color top{0.35f, 0.6f, 0.92f, 1};
    platform::Color bottom{0.8f, 0.9f, 1.0f, 1};
};

// Base of a level's root component: announces the level start and reports its outcome.
class LevelBehaviour : public platform::Component {
public:
    static inline platform::StaticEvent<> Started;
    static inline platform::StaticEvent<bool> Completed;

    // Raises Started, applies the sky, then runs onInitialized (when given).
    virtual void Initialize(std::function<void()> onInitialized);
    void Dispose() {}

    SkyMaterial _skybox;

    std::string TypeName() const override { return "LevelBehaviour"; }

protected:
    // Launches confetti on success, then raises Completed(isSuccess) after delayTime seconds of
    // real time.
    virtual void Complete(bool isSuccess, float delayTime);
    // Runs right after Started is raised.
    virtual void OnStarted() {}

private:
    platform::Routine CompleteAfter(bool isSuccess, float delayTime);
};

}  // namespace Game::Scripts::Behaviours
