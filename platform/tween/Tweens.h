#pragma once

namespace platform {

// Static facade over TweenManager::Current(); without a current manager each call does nothing.
struct Tweens {
    static int Kill(const void* target, bool complete = false);
    static int Complete(const void* target);
    static int KillAll(bool complete = false);
    static bool IsTweening(const void* target, bool alsoCheckIfPlaying = false);
};

}  // namespace platform
