/*
 * Keeps one hint's completion between Play and StopActive and shows nothing; the type, text and
 * speed are ignored.
 */
#include "game/loop/SilentTutorialPlayer.h"

#include <utility>

#include "platform/core/Log.h"

namespace Game::Scripts {

bool SilentTutorialPlayer::Play(TutorialType, std::function<void()> onComplete, const std::string&, float) {
    if (_active) {
        platform::Log::Error("There is a tutorial which is currently running!");
        return false;
    }
    _active = true;
    _onComplete = std::move(onComplete);
    return true;
}

void SilentTutorialPlayer::StopActive() {
    if (!_active) return;
    _active = false;
    // Taken out first, so the completion may itself call Play for the next hint.
    auto run = std::exchange(_onComplete, nullptr);
    if (run) run();
}

}  // namespace Game::Scripts
