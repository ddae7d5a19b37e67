/*
 * Implements the timing and life cycle that tweens and sequences share. Forward play goes through
 * GotoForward, which walks loop by loop, calls the derived class's PlayCycle and then runs the
 * callbacks; rewinds go through SetTotalSilently, which computes loop and position directly and
 * runs none. Both call Startup on first use and kill the core silently when its link has expired.
 * Jumps and kills bump the epoch, and code that has just run a callback compares it with the value
 * saved earlier, so an interrupted move stops without touching the newer state.
 */
#include "platform/tween/internal/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::internal {

TweenCore::TweenCore(double duration, Ease defaultEase) : _duration(std::max(0.0, duration)) {
    options.ease.ease = defaultEase;
}

void TweenCore::InvokeSet(const Callback& cb) {
    Callback keep = cb;  // NOLINT(performance-unnecessary-copy-initialization): alive while it replaces itself
    (*keep)();
}

bool TweenCore::IsSelfOrAncestor(const TweenCore* other) const {
    for (const TweenCore* c = this; c; c = c->_parent)
        if (c == other) return true;
    return false;
}

double TweenCore::FullDuration() const {
    if (options.loops < 0) return std::numeric_limits<double>::infinity();
    return _duration * std::max(1, options.loops);
}

double TweenCore::Footprint() const { return options.delay + (options.loops < 0 ? _duration : FullDuration()); }

double TweenCore::Elapsed(bool includeLoops) const { return includeLoops ? Total() : _pos; }

// A zero duration reports 0 or 1 to avoid dividing by zero. Endless loops report the share of the
// current loop, as their total has no end.
double TweenCore::ElapsedPercentage(bool includeLoops) const {
    if (_duration <= 0.0) return _atLoopEnd ? 1.0 : 0.0;
    if (!includeLoops || options.loops < 0) return _pos / _duration;
    return Total() / FullDuration();
}

// Three loops of 2 seconds moved from 0 to 5 play loops 0 and 1 to their ends and loop 2 up to 1;
// onUpdate then runs once and onStepComplete twice.
bool TweenCore::GotoForward(double total, bool fire) {
    if (_state == TweenState::Killed) return false;
    if (!LinkAlive()) {
        KillSilently();
        return false;
    }
    uint64_t epoch = _epoch;
    if (!_started) {
        _started = true;
        _fresh = true;
        Startup();
    }
    // Tracked apart from _started, so a core first moved by a silent jump still reports onStart
    // when it later plays.
    if (fire && !_startNotified) {
        _startNotified = true;
        Invoke(options.Rare().onStart);
        if (Aborted(epoch)) return false;
    }

    const bool infinite = options.loops < 0;
    const int loops = std::max(1, options.loops);
    const double d = _duration;
    const bool wasComplete = _state == TweenState::Completed;
    if (!infinite) total = std::min(total, FullDuration());

    int steps = 0;
    while (true) {
        if (_atLoopEnd) {
            bool lastLoop = !infinite && _loop + 1 >= loops;
            if (lastLoop) break;
            // An instant loop plays once per move, so infinite instant loops cannot spin.
            bool noTimeBeyond = d > 0.0 ? total - (_loop + 1) * d <= kLoopEndEpsilon : (infinite && steps > 0);
            if (noTimeBeyond) break;
            ++_loop;
            _pos = 0.0;
            _atLoopEnd = false;
            _fresh = true;
            BeginLoop();
        }
        double target = 0.0;
        bool reachesEnd = true;
        if (d > 0.0) {
            target = total - _loop * d;
            if (target >= d - kLoopEndEpsilon) target = d;
            // Never below _pos, so a forward move cannot slip back.
            target = std::max(target, _pos);
            reachesEnd = target >= d;
        }
        bool lastLoop = !infinite && _loop + 1 >= loops;
        // Tells PlayCycle whether another loop follows in this move, so that an override can skip
        // writing values that would be replaced at once.
        bool last = !reachesEnd || lastLoop || (d > 0.0 ? total - (_loop + 1) * d <= kLoopEndEpsilon : infinite);
        double progress = d > 0.0 ? target / d : 1.0;
        bool fresh = _fresh;
        _fresh = false;
        // Position is stored before PlayCycle, so callbacks run inside it read the new time.
        _pos = target;
        _atLoopEnd = reachesEnd;
        PlayCycle(target, progress, fresh, fire, last);
        if (Aborted(epoch)) return false;
        if (!reachesEnd) break;
        ++steps;
    }

    bool completedNow = !wasComplete && !infinite && _atLoopEnd && _loop + 1 >= loops;
    // Set before the callbacks, so they already see the core as completed.
    if (completedNow) _state = TweenState::Completed;
    if (fire) {
        Invoke(options.onUpdate);
        if (Aborted(epoch)) return false;
        for (int i = 0; i < steps; ++i) {
            Invoke(options.Rare().onStepComplete);
            if (Aborted(epoch)) return false;
        }
        if (completedNow) {
            Invoke(options.Rare().onComplete);
            if (Aborted(epoch)) return false;
        }
    }
    return completedNow;
}

void TweenCore::SetTotalSilently(double total) {
    if (_state == TweenState::Killed) return;
    if (!LinkAlive()) {
        KillSilently();
        return;
    }
    if (!_started) {
        _started = true;
        Startup();
    }
    const bool infinite = options.loops < 0;
    const int loops = std::max(1, options.loops);
    const double d = _duration;
    total = std::max(0.0, infinite ? total : std::min(total, FullDuration()));
    bool complete = false;
    double progress = 0.0;
    if (d <= 0.0) {
        _loop = total > 0.0 ? (infinite ? _loop : loops - 1) : 0;
        _pos = 0.0;
        _atLoopEnd = total > 0.0;
        complete = _atLoopEnd && !infinite;
        progress = _atLoopEnd ? 1.0 : 0.0;
    } else {
        int loop = static_cast<int>(std::floor(total / d));
        double pos = total - loop * d;
        // An exact boundary belongs to the loop that ends there: duration 2 and total 4 give loop
        // 1 at position 2, not loop 2 at 0.
        if (loop > 0 && pos <= kLoopEndEpsilon) {
            --loop;
            pos = d;
        }
        if (!infinite && loop >= loops) {
            loop = loops - 1;
            pos = d;
        }
        _loop = loop;
        _pos = std::min(pos, d);
        _atLoopEnd = _pos >= d;
        complete = !infinite && _atLoopEnd && _loop + 1 >= loops;
        progress = _pos / d;
    }
    _fresh = total <= 0.0;
    // Moving back from the end revives a completed core; a paused one stays paused unless it lands
    // on the end.
    if (complete)
        _state = TweenState::Completed;
    else if (_state == TweenState::Completed)
        _state = TweenState::Running;
    ApplySilently(_pos, progress);
}

void TweenCore::ChildGoto(double local, bool forward, bool fire) {
    if (_state == TweenState::Killed) return;
    double t = local - options.delay;
    if (forward) {
        // Still inside the delay: with delay 0.5, local time 0.3 leaves the core unstarted, so its
        // start value is captured only when its turn comes.
        if (t < -kLoopEndEpsilon) return;
        t = std::max(0.0, t);
        // Already played up to here: passing over it again must not repeat its callbacks.
        if (_started && !_fresh && t <= Total()) return;
        GotoForward(t, fire);
    } else {
        // A core that never started has nothing to undo, and rewinding it would capture its start
        // value too early.
        if (!_started) return;
        SetTotalSilently(std::max(0.0, t));
    }
}

void TweenCore::Kill(bool complete) {
    if (_state == TweenState::Killed) return;
    if (complete) {
        Complete();
        // Complete may already have killed the core through auto-kill; going on would run onKill
        // twice.
        if (_state == TweenState::Killed) return;
    }
    // Marked dead before OnKilled and onKill run, so a Kill from within them returns at once.
    _state = TweenState::Killed;
    ++_epoch;
    OnKilled();
    Invoke(options.Rare().onKill);
}

void TweenCore::KillSilently() {
    if (_state == TweenState::Killed) return;
    _state = TweenState::Killed;
    ++_epoch;
    OnKilled();
}

bool TweenCore::Complete() {
    if (_state == TweenState::Killed || _state == TweenState::Completed) return false;
    // An endless tween has no end to jump to.
    if (options.loops < 0) return false;
    // Bumped before it is saved: a move that called this from a callback stops, while the one
    // started here does not count as aborted.
    ++_epoch;
    _elapsedDelay = std::max<double>(_elapsedDelay, options.delay);
    uint64_t epoch = _epoch;
    GotoForward(FullDuration(), true);
    if (Aborted(epoch)) return true;
    // Nested cores are kept after completion, because their sequence may rewind and replay them.
    if (_state == TweenState::Completed && options.autoKill && !_parent) Kill(false);
    return true;
}

void TweenCore::Pause() {
    if (_state == TweenState::Running) _state = TweenState::Paused;
}

void TweenCore::Play() {
    if (_state == TweenState::Paused) _state = TweenState::Running;
}

// Start values are not captured again and onStart does not repeat, as neither flag is reset. The
// rewind can kill the core through an expired link, hence the second test.
void TweenCore::Restart(bool includeDelay) {
    if (_state == TweenState::Killed) return;
    ++_epoch;
    if (_started) {
        SetTotalSilently(0.0);
        if (_state == TweenState::Killed) return;
    }
    _elapsedDelay = includeDelay ? 0.0 : options.delay;
    _state = TweenState::Running;
}

void TweenCore::Goto(double time, bool andPlay) {
    if (_state == TweenState::Killed) return;
    ++_epoch;
    _elapsedDelay = std::max<double>(_elapsedDelay, options.delay);
    uint64_t epoch = _epoch;
    time = std::max(0.0, time);
    if (_started && time < Total()) {
        // A backward jump runs no callbacks; a forward one runs onComplete if it reaches the end,
        // but not onUpdate or onStepComplete.
        SetTotalSilently(time);
    } else if (GotoForward(time, false)) {
        // Reaching the end by a jump still completes the tween.
        Invoke(options.Rare().onComplete);
        if (Aborted(epoch)) return;
    }
    if (_state == TweenState::Killed) return;
    if (_state == TweenState::Completed) {
        if (options.autoKill && !_parent) Kill(false);
        return;
    }
    // Applies to any jump that stops short of the end, so a running tween is paused when `andPlay`
    // is false.
    _state = andPlay ? TweenState::Running : TweenState::Paused;
}

}  // namespace platform::internal
