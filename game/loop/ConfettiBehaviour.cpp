/*
 * Runs the confetti show: Launch raises a static event, and each active behaviour answers with a
 * routine that plays its batches in order and raises LaunchEnd.
 */
#include "game/loop/ConfettiBehaviour.h"

#include "game/trace/Trace.h"

namespace Game::Scripts::Behaviours {

void ConfettiBehaviour::Launch() {
    if (LaunchBegin.HasSubscribers()) LaunchBegin.Raise();
}

void ConfettiBehaviour::OnActivated() {
    _launchConnection = LaunchBegin.Subscribe([this] { OnLaunchBegin(); });
}

void ConfettiBehaviour::OnDeactivated() { _launchConnection.Disconnect(); }

void ConfettiBehaviour::OnLaunchBegin() {
    // A launch during a running show starts again from the first batch, and the stopped run does
    // not raise LaunchEnd.
    if (_confettiRoutine.IsRunning()) StopRoutine(_confettiRoutine);
    _confettiRoutine = StartRoutine(Sequence());
}

platform::Routine ConfettiBehaviour::Sequence() {
    for (size_t i = 0; i < _batches.size(); ++i) {
        if (_batches[i].Delay > 0.01f) co_yield platform::WaitSeconds{_batches[i].Delay};
        for (auto& confetti : _batches[i].Confettis) {
            platform::ParticleSystem* system = confetti.Get();
            if (!system) continue;
            // Stop and Clear remove particles left from an earlier launch, so Play starts afresh.
            system->Stop();
            system->Clear();
            system->Play();
        }
        game::Trace::Write("ConfettiBatch", {{"batch", i}});
    }
    if (_delayAfterSequence > 0.01f) co_yield platform::WaitSeconds{_delayAfterSequence};
    game::Trace::Write("ConfettiEnded");
    if (LaunchEnd.HasSubscribers()) LaunchEnd.Raise();
}

}  // namespace Game::Scripts::Behaviours
