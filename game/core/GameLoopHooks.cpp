/*
 * Passes hint requests to an installed controller, or else tracks one hint itself as a flag plus a
 * stored completion, which StopActive runs.
 */
#include "game/core/GameLoopHooks.h"

#include "platform/core/Log.h"

namespace Game::Scripts {

bool TutorialHooks::Play(TutorialType type, std::function<void()> onComplete, const std::string& text,
                         float speedMultiplier) {
    if (_play) return _play(type, std::move(onComplete), text, speedMultiplier);
    if (_pendingActive) {
        platform::Log::Error("There is a tutorial which is currently running!");
        return false;
    }
    _pendingActive = true;
    _pending = std::move(onComplete);
    return true;
}

void TutorialHooks::StopActive() {
    if (_stopActive) {
        _stopActive();
        return;
    }
    if (!_pendingActive) return;
    // The flag drops before the completion runs, so a completion that calls Play again is not
    // refused as a second hint.
    _pendingActive = false;
    auto run = _pending.Take();
    if (run) run();
}

void TutorialHooks::Install(PlayFn play, std::function<void()> stopActive) {
    _play = std::move(play);
    _stopActive = std::move(stopActive);
}

void TutorialHooks::Reset() {
    _play = {};
    _stopActive = {};
    _pending = {};
    _pendingActive = false;
}

}  // namespace Game::Scripts
