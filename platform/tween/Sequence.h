#pragma once

#include <functional>

#include "platform/tween/Tween.h"

namespace platform {

// A timeline of tweens, nested sequences, intervals and callbacks, played as one tween.
// Build it before its first update: adding to a started sequence is refused (logged).
// A nested tween's slot is its delay plus all its loops; infinite loops play once there.
// Default ease Linear (the ease maps the whole timeline).
class Sequence : public TweenOptions<Sequence> {
public:
    Sequence() = default;
    // A new empty sequence on TweenManager::Current().
    static Sequence Create();

    // At the current end.
    Sequence& Append(const TweenHandle& tween);
    // At the start, pushing everything later.
    Sequence& Prepend(const TweenHandle& tween);
    // At the start time of the last tween, callback or interval added.
    Sequence& Join(const TweenHandle& tween);
    Sequence& Insert(float atTime, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atTime, std::function<void()> callback);

private:
    explicit Sequence(const std::shared_ptr<internal::TweenCore>& core) : TweenOptions<Sequence>(core) {}
};

}  // namespace platform
