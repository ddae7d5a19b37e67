/*
 * Reports a level's start and, after a delay, its outcome through static events, so listeners need
 * no pointer to the level that raised them.
 */
#include "game/loop/LevelBehaviour.h"

#include "game/loop/ConfettiBehaviour.h"
#include "game/trace/Trace.h"
#include "platform/render/RenderSettings.h"

namespace Game::Scripts::Behaviours {

// NOLINTNEXTLINE(performance-unnecessary-value-param): overrides keep the callback for later
void LevelBehaviour::Initialize(std::function<void()> onInitialized) {
    Started.Raise();
    OnStarted();
    platform::RenderSettings::SetSkyGradient(_skybox.top, _skybox.bottom);
    if (onInitialized) onInitialized();
}

void LevelBehaviour::Complete(bool isSuccess, float delayTime) {
    if (isSuccess) ConfettiBehaviour::Launch();
    StartRoutine(CompleteAfter(isSuccess, delayTime));
}

platform::Routine LevelBehaviour::CompleteAfter(bool isSuccess, float delayTime) {
    // Real time, because the race may have slowed the time scale or set it to 0.
    co_yield platform::WaitSecondsRealtime{delayTime};
    game::Trace::Write("LevelCompleted", {{"success", isSuccess}});
    Completed.Raise(isSuccess);
}

}  // namespace Game::Scripts::Behaviours
