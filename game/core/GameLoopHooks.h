#pragma once

#include <functional>
#include <string>

#include "platform/core/ProcessState.h"

namespace Game::Scripts {

// Kinds of hand hints the tutorial controller plays.
enum class TutorialType { Tap = 0, Drag = 1, Hold = 2 };

// The tutorial entry points used by the race level, the game loop and the player's input.
// Until a tutorial controller installs Play and StopActive, a built-in stand-in keeps the
// hint "active" with no visuals: Play remembers its completion (refusing a second hint while
// one runs) and StopActive finishes it, so the race still resumes on the player's first touch.
class TutorialHooks {
public:
    // Returns whether the hint was accepted; a refused hint never calls its onComplete.
    using PlayFn = std::function<bool(TutorialType, std::function<void()> onComplete, const std::string& text,
                                      float speedMultiplier)>;

    static bool Play(TutorialType type, std::function<void()> onComplete, const std::string& text,
                     float speedMultiplier);
    static void StopActive();
    // Whether the stand-in holds a running hint.
    static bool HasPendingStandIn() { return _pendingActive; }

    static void Install(PlayFn play, std::function<void()> stopActive);
    static void Reset();

private:
    static inline platform::StaticHook<bool(TutorialType, std::function<void()>, const std::string&, float)> _play;
    static inline platform::StaticHook<void()> _stopActive;
    static inline platform::StaticHook<void()> _pending;
    static inline platform::StaticValue<bool> _pendingActive{false};
};

}  // namespace Game::Scripts
