/*
 * Maps prefab fields onto a new Animator component through a factory held by the component
 * registry. Omitted fields fall back to the runner table, speed 1 and a 0.15 second cross-fade; a
 * different table name is reported through Fail.
 */
#include "platform/animation/AnimationComponents.h"

#include "platform/animation/Animator.h"
#include "platform/animation/ProceduralClips.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"

namespace platform {

void RegisterAnimationComponents() {
    ComponentRegistry::Register("Animator", [](GameObject& go, const PrefabFields& f) {
        auto& a = go.AddComponent<Animator>();
        std::string states = f.GetString("states", std::string("Runner"));
        if (states != "Runner") f.Fail("states", "unknown state table '" + states + "' (expected Runner)");
        a.SetStates(ProceduralClips::RunnerStates());
        a.SetSpeed(f.GetFloat("speed", 1.0f));
        a.SetCrossFadeDuration(f.GetFloat("crossFade", 0.15f));
    });
}

}  // namespace platform
