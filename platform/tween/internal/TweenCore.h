#pragma once

// Internal: the tween objects behind the handles. No promises to other layers.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/tween/Ease.h"
#include "platform/tween/TweenTypes.h"

namespace platform {
class TweenManager;
}

namespace platform::internal {

// Held by shared pointer so a callback may replace or outlive itself while it runs.
using Callback = std::shared_ptr<const std::function<void()>>;

inline Callback MakeCallback(std::function<void()> fn) {
    return fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr;
}

// Frame deltas summed in floating point land a hair short of a loop's end; closer than this counts as there.
constexpr double kLoopEndEpsilon = 1e-5;

struct EaseSpec {
    Ease ease = Ease::OutQuad;
    float overshootOrAmplitude = kDefaultEaseOvershoot;
    float period = 0.0f;
    std::shared_ptr<const std::function<float(float)>> curve;

    float Evaluate(float t) const {
        if (curve) return (*curve)(t);
        // The commonest eases (OutQuad is every tween's default) without the call.
        if (ease == Ease::Linear) return t;
        if (ease == Ease::OutQuad) return -t * (t - 2.0f);
        return EvaluateEase(ease, t, overshootOrAmplitude, period);
    }
};

// Shared timing of tweens and sequences: delay, loops, direction, callbacks and the state
// machine. A top-level core is advanced by its manager; a nested one by its parent sequence.
//
// Time within the core: `_loop` is the index of the loop being played and `_pos` the time
// within it, in [0, duration]; `_atLoopEnd` marks that the loop's end has been reached (the
// end of loop k is kept as (k, duration) until time moves into loop k + 1).
//
// Cores start on a cache line, so that an update of a value tween reads three lines of it.
class alignas(64) TweenCore {
public:
    // What every update reads comes first.
    struct Options {
        int loops = 1;  // -1 = infinite
        float delay = 0.0f;
        float timeScale = 1.0f;
        LoopType loopType = LoopType::Restart;
        bool realTime = false;
        bool autoKill = true;
        bool linked = false;
        EaseSpec ease;
        Callback onUpdate;
        // What few tweens set lives apart, so that a value tween's own fields follow the ones
        // above closely and an update reads fewer cache lines.
        struct RareOptions {
            const void* target = nullptr;
            std::weak_ptr<const void> link;
            Callback onStart, onStepComplete, onComplete, onKill;
        };
        std::unique_ptr<RareOptions> rare;

        const RareOptions& Rare() const {
            static const RareOptions none;
            return rare ? *rare : none;
        }
        RareOptions& EditRare() {
            if (!rare) rare = std::make_unique<RareOptions>();
            return *rare;
        }
    };

    TweenCore(double duration, Ease defaultEase);
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Asks the cache for the lines an update reads (a value tween's setter included).
    void Prefetch() const {
        const char* p = reinterpret_cast<const char*>(this);
        for (int line = 0; line < 3; ++line) __builtin_prefetch(p + 64 * line);
    }

    TweenState State() const { return _state; }
    bool IsKilled() const { return _state == TweenState::Killed; }
    bool HasStarted() const { return _started; }
    // True once any time has been spent on it (delay included): it can no longer be nested.
    bool HasBeenUpdated() const { return _everUpdated || _started; }
    TweenCore* Parent() const { return _parent; }
    void SetParent(TweenCore* parent) { _parent = parent; }
    TweenManager* Manager() const { return _manager; }
    void SetManager(TweenManager* manager) { _manager = manager; }
    virtual bool IsSequence() const { return false; }
    // Whether `other` is this core or one of its ancestors.
    bool IsSelfOrAncestor(const TweenCore* other) const;

    double LoopDuration() const { return _duration; }
    // Loops times the loop duration, excluding the delay; infinity for infinite loops.
    double FullDuration() const;
    // Delay plus the finite duration: the span this core covers inside a sequence.
    double Footprint() const;
    double Elapsed(bool includeLoops) const;
    double ElapsedPercentage(bool includeLoops) const;
    int CompletedLoops() const { return _loop + (_atLoopEnd ? 1 : 0); }

    // Driven by the manager: `delta` is the clock's delta before this core's time scale. A final
    // core overrides it with AdvanceAs<itself>, so that the common move calls its PlayCycle directly.
    virtual void Advance(float delta) { AdvanceAs<TweenCore>(delta); }

    // Control of a top-level core.
    void Kill(bool complete);
    void KillSilently();
    bool Complete();
    void Pause();
    void Play();
    void Restart(bool includeDelay);
    void Goto(double time, bool andPlay);

    // Driven by the parent sequence: `local` is the time since the core's slot began (delay
    // included). Moving forward plays with callbacks (when `fire`), moving back is silent.
    void ChildGoto(double local, bool forward, bool fire);

    // Tween-only settings; sequences ignore them.
    virtual void SetRelative(bool) {}
    virtual void SetSnapping(bool) {}
    virtual void ApplyFrom(bool /*relative*/) {}

protected:
    // Captures start values the first time the core starts.
    virtual void Startup() {}
    // Plays the current loop up to `pos` seconds into it (`progress` in [0, 1] of the loop).
    // `fresh`: the loop has just begun at its start. `last`: no later stretch follows in this move.
    virtual void PlayCycle(double pos, double progress, bool fresh, bool fire, bool last) = 0;
    // Places the core at `pos` (`progress`) of the current loop without callbacks.
    virtual void ApplySilently(double pos, double progress) = 0;
    // A loop after the first has just begun.
    virtual void BeginLoop() {}
    // The core was killed; nested cores die with it.
    virtual void OnKilled() {}

    // `_loop` is never negative, so its low bit tells odd loops.
    bool Backward() const { return options.loopType == LoopType::Yoyo && (_loop & 1) != 0; }
    // Progress mirrored for the backward loops of a yoyo.
    double Directed(double progress) const { return Backward() ? 1.0 - progress : progress; }
    uint64_t Epoch() const { return _epoch; }
    bool Aborted(uint64_t epoch) const { return _state == TweenState::Killed || _epoch != epoch; }
    // A linked core without its token (none can be) reads as dead, as an empty token would.
    bool LinkAlive() const { return !options.linked || (options.rare && !options.rare->link.expired()); }
    static void Invoke(const Callback& cb) {
        if (cb) InvokeSet(cb);
    }
    double Total() const { return _loop * _duration + _pos; }
    template <class Core>
    void AdvanceAs(float delta);

    double _duration;
    int _loop = 0;

private:
    // Out of line: most tweens have no callbacks, and the test above is all they pay.
    static void InvokeSet(const Callback& cb);
    // Plays forward to `total` (time after the delay). Returns true when this move completed it.
    bool GotoForward(double total, bool fire);
    // Plays forward by `dt` when that stays inside the current loop; false (nothing done) if not.
    template <class Core>
    bool AdvanceWithinLoop(double dt);
    // Places the core at `total` without callbacks, in either direction.
    void SetTotalSilently(double total);

    TweenState _state = TweenState::Running;
    double _pos = 0.0;
    double _elapsedDelay = 0.0;
    bool _atLoopEnd = false;
    bool _fresh = true;
    bool _started = false;
    bool _startNotified = false;
    bool _everUpdated = false;
    // Bumped by every jump and kill, so a move interrupted from one of its callbacks stops.
    uint64_t _epoch = 0;
    TweenCore* _parent = nullptr;
    TweenManager* _manager = nullptr;

public:
    // Last, after the state above, so that an update's reads of both share cache lines.
    Options options;
};

template <class Core>
void TweenCore::AdvanceAs(float delta) {
    if (_state != TweenState::Running || _parent) return;
    double dt = std::max(0.0f, delta) * static_cast<double>(std::max(0.0f, options.timeScale));
    _everUpdated = true;
    if (!LinkAlive()) {
        KillSilently();
        return;
    }
    if (_elapsedDelay < options.delay) {
        _elapsedDelay += dt;
        if (_elapsedDelay < options.delay) return;
        dt = _elapsedDelay - options.delay;
        _elapsedDelay = options.delay;
    }
    // A move within the loop cannot complete the tween, and a callback that completes it jumps.
    if (AdvanceWithinLoop<Core>(dt)) return;
    uint64_t epoch = _epoch;
    GotoForward(Total() + dt, true);
    if (Aborted(epoch)) return;
    if (_state == TweenState::Completed && options.autoKill) Kill(false);
}

template <class Core>
bool TweenCore::AdvanceWithinLoop(double dt) {
    // The common case of a playing tween: the move stays inside the loop being played. This is
    // the one step GotoForward would take, with the same arithmetic, without its bookkeeping.
    // AdvanceAs has just found the link alive.
    if (!_started || !_startNotified || _atLoopEnd || _duration <= 0.0) return false;
    const double total = Total() + dt;
    if (options.loops >= 0 && total > FullDuration()) return false;
    const double target = std::max(total - _loop * _duration, _pos);
    if (target >= _duration - kLoopEndEpsilon) return false;
    uint64_t epoch = _epoch;
    bool fresh = _fresh;
    _fresh = false;
    _pos = target;
    static_cast<Core*>(this)->PlayCycle(target, target / _duration, fresh, true, true);
    if (options.onUpdate && !Aborted(epoch)) Invoke(options.onUpdate);
    return true;
}

}  // namespace platform::internal
