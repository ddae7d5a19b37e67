#pragma once

#include <memory>
#include <vector>

namespace platform {

namespace internal {
class TweenCore;
}

// Owns and drives every top-level tween and sequence of one engine. The engine calls Update once
// per frame (step 5); tweens created since the previous Update, including those created by
// callbacks during it, first move in the next Update. Callbacks may create, kill or complete any
// tween, their own included.
class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager new tweens go to (set by the engine); none by default.
    static TweenManager* Current();
    static void SetCurrent(TweenManager* manager);

    // Game-time tweens advance by `scaledDelta`, real-time tweens by `unscaledDelta`.
    void Update(float scaledDelta, float unscaledDelta);

    // Kills the live top-level tweens with this target (completing them first when asked);
    // returns how many. Tweens nested in sequences are reached through their sequence only.
    int Kill(const void* target, bool complete = false);
    int Complete(const void* target);
    int KillAll(bool complete = false);
    bool IsTweening(const void* target, bool alsoCheckIfPlaying = false) const;
    // Live top-level tweens and sequences.
    int Count() const;

    // Takes ownership of a new top-level core.
    void Add(std::shared_ptr<internal::TweenCore> core);

private:
    std::vector<std::shared_ptr<internal::TweenCore>> Matching(const void* target) const;
    // Drops killed cores and those nested in sequences since.
    void Compact();

    std::vector<std::shared_ptr<internal::TweenCore>> _tweens;
    std::vector<std::shared_ptr<internal::TweenCore>> _pending;
    bool _updating = false;
};

}  // namespace platform
