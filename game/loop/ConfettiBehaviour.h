/*
 * Declares the confetti component and the static events that let other code start it and learn of
 * its end without holding a reference to it.
 */
#pragma once

#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/render/ParticleSystem.h"
#include "platform/routines/Routine.h"
#include "platform/scene/Component.h"

namespace Game::Scripts::Behaviours {

// Plays batches of confetti particle systems one after another when a level is won.
class ConfettiBehaviour : public platform::Component {
public:
    struct ConfettiBatch {
        std::vector<platform::Ref<platform::ParticleSystem>> Confettis;
        // Seconds to wait after the previous batch has started, not ended: delays of 0, 0.5 and
        // 0.5 start batches at about 0, 0.5 and 1 second.
        float Delay = 0;
    };

    static inline platform::StaticEvent<> LaunchBegin;
    static inline platform::StaticEvent<> LaunchEnd;

    // Raises LaunchBegin when anyone listens.
    static void Launch();
    // With no subscriber Launch does nothing and no LaunchEnd follows, so check this before
    // waiting for the end.
    static bool SceneHasConfetti() { return LaunchBegin.HasSubscribers(); }

    std::vector<ConfettiBatch> _batches;
    float _delayAfterSequence = 0;

    bool IsLaunching() const { return _confettiRoutine.IsRunning(); }

    void OnActivated() override;
    void OnDeactivated() override;
    std::string TypeName() const override { return "ConfettiBehaviour"; }

private:
    void OnLaunchBegin();
    platform::Routine Sequence();

    platform::RoutineHandle _confettiRoutine;
    platform::ScopedConnection _launchConnection;
};

}  // namespace Game::Scripts::Behaviours
