/*
 * Implements the handles through which callers query, control and configure tweens. A handle holds
 * only a weak reference, so each call locks it first and falls back to a neutral answer or does
 * nothing when the core is gone. Controls pass one gate that turns away nested tweens, while
 * settings are written straight into the options of a live core. Factories build a core, hand it
 * to the current manager and return a handle to it.
 */
#include "platform/tween/Tween.h"

#include <limits>
#include <string>

#include "platform/core/Log.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/internal/PathTween.h"
#include "platform/tween/internal/ValueTween.h"

namespace platform {

// --- TweenHandle ---------------------------------------------------------------------------

TweenState TweenHandle::State() const {
    // A destroyed core reads as Killed, so the three predicates below need no null check of their
    // own.
    auto c = _core.lock();
    return c ? c->State() : TweenState::Killed;
}

bool TweenHandle::IsActive() const { return State() != TweenState::Killed; }
bool TweenHandle::IsPlaying() const { return State() == TweenState::Running; }
bool TweenHandle::IsComplete() const { return State() == TweenState::Completed; }

bool TweenHandle::IsNested() const {
    auto c = _core.lock();
    // A killed core can still be locked until its last owner lets go, so being killed is tested
    // separately from being gone.
    return c && !c->IsKilled() && c->Parent();
}

float TweenHandle::Duration(bool includeLoops) const {
    auto c = _core.lock();
    if (!c) return 0.0f;
    return static_cast<float>(includeLoops ? c->FullDuration() : c->LoopDuration());
}

float TweenHandle::Elapsed(bool includeLoops) const {
    auto c = _core.lock();
    return c ? static_cast<float>(c->Elapsed(includeLoops)) : 0.0f;
}

float TweenHandle::ElapsedPercentage(bool includeLoops) const {
    auto c = _core.lock();
    return c ? static_cast<float>(c->ElapsedPercentage(includeLoops)) : 0.0f;
}

int TweenHandle::CompletedLoops() const {
    auto c = _core.lock();
    return c ? c->CompletedLoops() : 0;
}

int TweenHandle::Loops() const {
    auto c = _core.lock();
    // 0 stands for a missing core; SetLoops never stores it.
    return c ? c->options.loops : 0;
}

float TweenHandle::Delay() const {
    auto c = _core.lock();
    return c ? c->options.delay : 0.0f;
}

const void* TweenHandle::Target() const {
    auto c = _core.lock();
    return c && !c->IsKilled() ? c->options.Rare().target : nullptr;
}

// Returns an owning pointer so the core outlives the control call, even if a callback run by that
// call makes the manager drop it. Dead tweens give null silently; nested ones also log a warning.
std::shared_ptr<internal::TweenCore> TweenHandle::Controllable(const char* what) const {
    auto c = _core.lock();
    if (!c || c->IsKilled()) return nullptr;
    if (c->Parent()) {
        Log::Warning(std::string("Tween ") + what +
                     " ignored: the tween is nested in a sequence, control the sequence");
        return nullptr;
    }
    return c;
}

void TweenHandle::Kill(bool complete) {
    if (auto c = Controllable("Kill")) c->Kill(complete);
}
void TweenHandle::Complete() {
    if (auto c = Controllable("Complete")) c->Complete();
}
void TweenHandle::Pause() {
    if (auto c = Controllable("Pause")) c->Pause();
}
void TweenHandle::Play() {
    if (auto c = Controllable("Play")) c->Play();
}
void TweenHandle::Restart(bool includeDelay) {
    if (auto c = Controllable("Restart")) c->Restart(includeDelay);
}
void TweenHandle::Goto(float time, bool andPlay) {
    if (auto c = Controllable("Goto")) c->Goto(time, andPlay);
}

// Compares ownership rather than addresses, so it still works after the tween is destroyed. Two
// empty handles are equal, but an expired handle differs from an empty one.
bool TweenHandle::operator==(const TweenHandle& other) const {
    return !_core.owner_before(other._core) && !other._core.owner_before(_core);
}

// --- TweenOptions ----------------------------------------------------------------------------

namespace {
// Settings apply to live cores only; a dead handle swallows them.
template <class Fn>
void WithCore(const std::weak_ptr<internal::TweenCore>& weak, Fn&& fn) {
    if (auto c = weak.lock(); c && !c->IsKilled()) fn(*c);
}
}  // namespace

// Drops any custom curve but keeps the overshoot and period set by an earlier call.
template <class Self>
Self& TweenOptions<Self>::SetEase(Ease ease) {
    WithCore(_core, [&](internal::TweenCore& c) {
        c.options.ease.ease = ease;
        c.options.ease.curve.reset();
    });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    // Replaces all four ease fields; the null at the end removes a custom curve.
    WithCore(_core, [&](internal::TweenCore& c) { c.options.ease = {ease, overshootOrAmplitude, period, nullptr}; });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::SetEase(std::function<float(float)> curve) {
    WithCore(_core, [&](internal::TweenCore& c) {
        // An empty function removes the custom curve, leaving the stored ease type as it was.
        if (curve)
            c.options.ease.curve = std::make_shared<const std::function<float(float)>>(std::move(curve));
        else
            c.options.ease.curve.reset();
    });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::SetLoops(int loops, LoopType loopType) {
    WithCore(_core, [&](internal::TweenCore& c) {
        // Any negative count becomes -1 and zero becomes one loop: -5 is stored as -1, 0 as 1, 3
        // as 3.
        c.options.loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        c.options.loopType = loopType;
    });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::SetDelay(float seconds) {
    // Written as "greater than zero" so that NaN, which fails every comparison, ends up as 0 like
    // a negative delay. SetTimeScale does the same.
    WithCore(_core, [&](internal::TweenCore& c) { c.options.delay = seconds > 0.0f ? seconds : 0.0f; });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::SetUpdate(bool realTime) {
    WithCore(_core, [&](internal::TweenCore& c) { c.options.realTime = realTime; });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::SetTimeScale(float scale) {
    WithCore(_core, [&](internal::TweenCore& c) { c.options.timeScale = scale > 0.0f ? scale : 0.0f; });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::SetAutoKill(bool autoKill) {
    WithCore(_core, [&](internal::TweenCore& c) { c.options.autoKill = autoKill; });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::SetTarget(const void* target) {
    // The manager only compares this pointer and does not dereference it. A null target is never
    // matched by its lookups.
    WithCore(_core, [&](internal::TweenCore& c) { c.options.EditRare().target = target; });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::SetLink(std::weak_ptr<const void> lifeToken) {
    WithCore(_core, [&](internal::TweenCore& c) {
        // A weak pointer that was never set reports expired just like a dead one, so `linked`
        // records that a token was given at all.
        c.options.EditRare().link = std::move(lifeToken);
        c.options.linked = true;
    });
    return Me();
}

// Each event has one slot: setting a callback again replaces the earlier one. That holds for all
// the On... setters here.
template <class Self>
Self& TweenOptions<Self>::OnStart(std::function<void()> callback) {
    WithCore(_core, [&](internal::TweenCore& c) {
        c.options.EditRare().onStart = internal::MakeCallback(std::move(callback));
    });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::OnUpdate(std::function<void()> callback) {
    // Kept directly in the options, while the other callbacks go through EditRare.
    WithCore(_core, [&](internal::TweenCore& c) { c.options.onUpdate = internal::MakeCallback(std::move(callback)); });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::OnStepComplete(std::function<void()> callback) {
    WithCore(_core, [&](internal::TweenCore& c) {
        c.options.EditRare().onStepComplete = internal::MakeCallback(std::move(callback));
    });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::OnComplete(std::function<void()> callback) {
    WithCore(_core, [&](internal::TweenCore& c) {
        c.options.EditRare().onComplete = internal::MakeCallback(std::move(callback));
    });
    return Me();
}

template <class Self>
Self& TweenOptions<Self>::OnKill(std::function<void()> callback) {
    WithCore(_core, [&](internal::TweenCore& c) {
        c.options.EditRare().onKill = internal::MakeCallback(std::move(callback));
    });
    return Me();
}

// The member templates are defined in this .cpp, so other files can link only against the
// instantiations listed here. A new class derived from TweenOptions needs its own line.
template class TweenOptions<Tween>;
template class TweenOptions<Sequence>;

// --- Tween -----------------------------------------------------------------------------------

Tween Tween::Register(std::shared_ptr<internal::TweenCore> core) {
    // Looked up at creation, so a manager must be made current first. Without one, `core` is
    // destroyed on return, along with the getter and setter it holds.
    TweenManager* manager = TweenManager::Current();
    if (!manager) {
        Log::Error("Tween created with no TweenManager current: it will not run");
        return Tween();
    }
    // Made before `core` is moved away. Afterwards the manager owns the tween and the handle
    // merely observes it.
    Tween handle(core);
    manager->Add(std::move(core));
    return handle;
}

// `T` is deduced from `endValue` alone, because type_identity keeps the two functions out of
// deduction; that is what lets callers pass plain lambdas. An end value of 1 therefore picks int,
// and 1.0f picks float.
template <Tweenable T>
Tween Tween::To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter,
                T endValue, float duration) {
    return Register(
        std::make_shared<internal::ValueTween<T>>(std::move(getter), std::move(setter), endValue, duration));
}

// One line for each type the Tweenable concept admits. A type added to the concept also needs a
// line here, or its callers fail to link.
template Tween Tween::To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween Tween::To<int>(std::function<int()>, std::function<void(int)>, int, float);
template Tween Tween::To<Vector2>(std::function<Vector2()>, std::function<void(Vector2)>, Vector2, float);
template Tween Tween::To<Vector3>(std::function<Vector3()>, std::function<void(Vector3)>, Vector3, float);
template Tween Tween::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);
template Tween Tween::To<Quaternion>(std::function<Quaternion()>, std::function<void(Quaternion)>, Quaternion, float);

Tween Tween::ToPath(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                    std::vector<Vector3> waypoints, float duration) {
    return Register(
        std::make_shared<internal::PathTween>(std::move(getter), std::move(setter), std::move(waypoints), duration));
}

// This and the two setters below belong to Tween alone, so a sequence cannot call them. They
// return Tween&, so the shared settings can follow in the same chain.
Tween& Tween::From(bool relative) {
    WithCore(_core, [&](internal::TweenCore& c) { c.ApplyFrom(relative); });
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    WithCore(_core, [&](internal::TweenCore& c) { c.SetRelative(relative); });
    return *this;
}

Tween& Tween::SetSnapping(bool snapping) {
    WithCore(_core, [&](internal::TweenCore& c) { c.SetSnapping(snapping); });
    return *this;
}

}  // namespace platform
