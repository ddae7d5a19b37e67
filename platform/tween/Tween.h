#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenTypes.h"

namespace platform {

namespace internal {
class TweenCore;
}
class Tween;
class Sequence;

// Value types a tween can carry.
template <class T>
concept Tweenable = std::same_as<T, float> || std::same_as<T, int> || std::same_as<T, Vector2> ||
    std::same_as<T, Vector3> || std::same_as<T, Color> || std::same_as<T, Quaternion>;

// A weak reference to a tween or sequence owned by the manager. Copies refer to the same tween.
// An empty handle, or one whose tween was killed, reads as killed and ignores every call.
class TweenHandle {
public:
    TweenHandle() = default;

    TweenState State() const;
    // Not killed: running, paused or completed and kept.
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Nested in a sequence: the sequence controls it, its own controls are ignored.
    bool IsNested() const;

    // Seconds of one loop, or of all loops (infinity for infinite loops); the delay excluded.
    float Duration(bool includeLoops = true) const;
    float Elapsed(bool includeLoops = true) const;
    // Elapsed share in [0, 1]; for infinite loops, of the current loop.
    float ElapsedPercentage(bool includeLoops = true) const;
    int CompletedLoops() const;
    int Loops() const;
    float Delay() const;
    const void* Target() const;

    // With `complete`, the tween first jumps to its end and runs OnComplete. Endless tweens
    // have no end: they are killed where they are.
    void Kill(bool complete = false);
    // Jumps to the end, running OnUpdate, OnStepComplete and OnComplete (and the callbacks of a
    // sequence passed over); auto-kill then applies. Ignored for infinite loops.
    void Complete();
    void Pause();
    void Play();
    // Back to the start (values written silently) and playing; completed tweens kept alive replay.
    void Restart(bool includeDelay = true);
    // Jumps to `time` seconds after the delay without running callbacks on the way; reaching the
    // end completes it. Pauses it unless `andPlay`.
    void Goto(float time, bool andPlay = false);

    bool operator==(const TweenHandle& other) const;

protected:
    explicit TweenHandle(const std::shared_ptr<internal::TweenCore>& core) : _core(core) {}
    // The live, top-level core for a control call, or none (logging misuse of nested tweens).
    std::shared_ptr<internal::TweenCore> Controllable(const char* what) const;

    std::weak_ptr<internal::TweenCore> _core;

    friend class Sequence;
};

// Settings shared by tweens and sequences, chainable. Set them before the first update: changing
// loops or delay of a tween already nested in a sequence does not move its slot.
template <class Self>
class TweenOptions : public TweenHandle {
public:
    Self& SetEase(Ease ease);
    Self& SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f);
    // A custom curve from progress in [0, 1] to eased progress.
    Self& SetEase(std::function<float(float)> curve);
    // `loops` = -1 for infinite.
    Self& SetLoops(int loops, LoopType loopType = LoopType::Restart);
    // Seconds waited once, before the first loop.
    Self& SetDelay(float seconds);
    // Real-time tweens advance by the unscaled delta.
    Self& SetUpdate(bool realTime);
    Self& SetTimeScale(float scale);
    // Kill when complete (the default); off keeps the tween for Restart or Goto.
    Self& SetAutoKill(bool autoKill = true);
    // The opaque key for Tweens::Kill and Tweens::IsTweening.
    Self& SetTarget(const void* target);
    // The tween dies silently, before it writes again, once this token has expired.
    Self& SetLink(std::weak_ptr<const void> lifeToken);

    // First start, after the delay.
    Self& OnStart(std::function<void()> callback);
    // Every update that moved it.
    Self& OnUpdate(std::function<void()> callback);
    // End of each loop.
    Self& OnStepComplete(std::function<void()> callback);
    Self& OnComplete(std::function<void()> callback);
    // Killed, by a call or by auto-kill; not when its life token expired.
    Self& OnKill(std::function<void()> callback);

protected:
    TweenOptions() = default;
    explicit TweenOptions(const std::shared_ptr<internal::TweenCore>& core) : TweenHandle(core) {}

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

class TweenManager;

// A tween of one value through a getter and a setter. Created on TweenManager::Current(); with no
// manager the handle is empty (and an error is logged). The start value is read when the tween
// starts, after its delay. Default ease OutQuad.
class Tween : public TweenOptions<Tween> {
public:
    Tween() = default;

    template <Tweenable T>
    static Tween To(std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration);

    // Moves from the current position along straight segments through `waypoints`, at constant
    // speed along the path.
    static Tween ToPath(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                        std::vector<Vector3> waypoints, float duration);

    // Makes it a "from" tween: the value jumps to the end value now (or current + end when
    // relative) and tweens back to where it was.
    Tween& From(bool relative = false);
    // The end value is an offset from the start value (for paths: every waypoint).
    Tween& SetRelative(bool relative = true);
    // Written values are rounded to whole numbers.
    Tween& SetSnapping(bool snapping = true);

private:
    explicit Tween(const std::shared_ptr<internal::TweenCore>& core) : TweenOptions<Tween>(core) {}
    static Tween Register(std::shared_ptr<internal::TweenCore> core);
};

}  // namespace platform
