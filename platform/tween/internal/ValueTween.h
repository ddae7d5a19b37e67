#pragma once

// Internal: a tween of one value read and written through a getter and a setter.

#include <functional>
#include <utility>

#include "platform/tween/internal/TweenCore.h"
#include "platform/tween/internal/TweenMath.h"

namespace platform::internal {

template <class T>
class ValueTween final : public TweenCore {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration)
        : TweenCore(duration, Ease::OutQuad),
          _setter(std::move(setter)),
          _start(endValue),
          _end(endValue),
          _endValue(endValue),
          _getter(std::move(getter)) {}

    void Advance(float delta) override { AdvanceAs<ValueTween>(delta); }
    void SetRelative(bool relative) override { _relative = relative; }
    void SetSnapping(bool snapping) override { _snapping = snapping; }

    // Swaps the ends: the value jumps to the given end now and tweens back to where it was.
    void ApplyFrom(bool relative) override {
        if (HasStarted() || IsKilled() || !_getter) return;
        if (!LinkAlive()) {
            KillSilently();
            return;
        }
        T current = _getter();
        _start = relative ? TweenMath<T>::Add(current, _endValue) : _endValue;
        _end = current;
        _fromApplied = true;
        Set(_start);
    }

protected:
    void Startup() override {
        if (_fromApplied || !_getter) return;
        _start = _getter();
        _end = _relative ? TweenMath<T>::Add(_start, _endValue) : _endValue;
    }
    // Inlined into the common move (AdvanceAs), which is little more than this.
    [[gnu::always_inline]] void PlayCycle(double, double progress, bool, bool, bool last) override {
        // Only the value where the move ends is written; passed-over loops leave no trace.
        if (last) Apply(progress);
    }
    void ApplySilently(double, double progress) override { Apply(progress); }

private:
    friend class TweenCore;  // AdvanceAs calls PlayCycle directly

    [[gnu::always_inline]] void Apply(double progress) {
        float eased = options.ease.Evaluate(static_cast<float>(Directed(progress)));
        if (options.loopType == LoopType::Incremental && _loop > 0)
            ApplyShifted(eased);
        else
            Set(TweenMath<T>::Lerp(_start, _end, eased));
    }
    // Loops after the first of an incremental tween, apart so that the common path stays small.
    [[gnu::noinline]] void ApplyShifted(float eased) {
        auto [from, to] = TweenMath<T>::Shift(_start, _end, _loop);
        Set(TweenMath<T>::Lerp(from, to, eased));
    }
    void Set(T value) {
        // A callback earlier in this move may have destroyed what the setter writes to.
        if (!LinkAlive()) {
            KillSilently();
            return;
        }
        if (_snapping) value = TweenMath<T>::Snap(value);
        if (_setter) _setter(value);
    }

    // What every update reads comes first.
    std::function<void(T)> _setter;
    T _start;
    T _end;
    bool _snapping = false;
    bool _relative = false;
    bool _fromApplied = false;
    T _endValue;
    std::function<T()> _getter;
};

}  // namespace platform::internal
