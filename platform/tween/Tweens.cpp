/*
 * Forwards each call to the manager that is current at that moment, looked up anew rather than
 * cached; with none set, the counting calls return 0 and IsTweening returns false instead of
 * dereferencing null.
 */
#include "platform/tween/Tweens.h"

#include "platform/tween/TweenManager.h"

namespace platform {

int Tweens::Kill(const void* target, bool complete) {
    auto* m = TweenManager::Current();
    return m ? m->Kill(target, complete) : 0;
}

int Tweens::Complete(const void* target) {
    auto* m = TweenManager::Current();
    return m ? m->Complete(target) : 0;
}

int Tweens::KillAll(bool complete) {
    auto* m = TweenManager::Current();
    return m ? m->KillAll(complete) : 0;
}

bool Tweens::IsTweening(const void* target, bool alsoCheckIfPlaying) {
    auto* m = TweenManager::Current();
    return m && m->IsTweening(target, alsoCheckIfPlaying);
}

}  // namespace platform
