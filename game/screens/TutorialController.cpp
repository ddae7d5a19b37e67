/*
 * Looks up a hint by type, plays it and remembers it as active until its completion comes back.
 * Stopping only asks the hint to finish, so it stays active, and a new Play is refused, until that
 * completion has run.
 */
#include "game/screens/TutorialController.h"

#include "platform/scene/GameObject.h"

#include "game/trace/Trace.h"
#include "platform/core/Log.h"

namespace Game::Scripts::Tutorials {

const char* TutorialTypeName(TutorialType type) {
    switch (type) {
        case TutorialType::Tap:
            return "Tap";
        case TutorialType::Drag:
            return "Drag";
        case TutorialType::Hold:
            return "Hold";
    }
    return "Unknown";
}

bool TutorialController::Play(TutorialType type, std::function<void()> onComplete, const std::string& text,
                              float speedMultiplier) {
    if (_activeTutorial.Get()) {
        platform::Log::Error("There is a tutorial which is currently running!");
        return false;
    }
    const auto* entry = _tutorialDictionary.Find(type);
    TutorialBase* hint = entry ? entry->Get() : nullptr;
    if (!hint) {
        platform::Log::Error(std::string("There is not a tutorial with type: ") + TutorialTypeName(type));
        return false;
    }
    _activeTutorial = hint;
    // Numbers start at 1, so 0 in _activePlay means that nothing is playing. If hint 1 is
    // destroyed and hint 2 starts, a late completion of play 1 finds 2 here and leaves it alone.
    const uint64_t play = ++_playCount;
    _activePlay = play;
    game::Trace::Write("TutorialShown", {{"type", TutorialTypeName(type)}, {"text", text}});
    platform::Ref<TutorialController> self = this;
    hint->Animate(
        [self, play, type, text, onComplete = std::move(onComplete)] {
            // Cleared before onComplete runs, so that onComplete can start the next tutorial
            // without being refused.
            if (auto* controller = self.Get(); controller && controller->_activePlay == play) {
                controller->_activeTutorial.Reset();
                controller->_activePlay = 0;
            }
            // The trace line and the caller's completion do not need the controller, so they run
            // even if it is gone.
            game::Trace::Write("TutorialStopped", {{"type", TutorialTypeName(type)}, {"text", text}});
            if (onComplete) onComplete();
        },
        text, speedMultiplier);
    return true;
}

void TutorialController::StopActiveTutorial() {
    if (TutorialBase* hint = _activeTutorial.Get()) {
        hint->OnFinish();
        return;
    }
    platform::Log::Warning("There is not an active tutorial!");
}

}  // namespace Game::Scripts::Tutorials
