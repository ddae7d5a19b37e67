#include "platform/routines/RoutineScheduler.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/time/Time.h"

namespace platform {

using detail::RoutinePass;
using detail::RoutineState;
using detail::WaitKind;

namespace {
RoutinePass PassFor(WaitKind kind) {
    switch (kind) {
        case WaitKind::PhysicsStep:
            return RoutinePass::PhysicsStep;
        case WaitKind::EndOfFrame:
            return RoutinePass::EndOfFrame;
        case WaitKind::NextFrame:
        case WaitKind::Seconds:
        case WaitKind::SecondsRealtime:
        case WaitKind::Until:
        case WaitKind::While:
        case WaitKind::Custom:
            return RoutinePass::Frame;
        default:
            return RoutinePass::None;
    }
}
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    // Stopping destroys the routines' frames, which runs their code; nothing may leave a destructor.
    try {
        StopAll();
    } catch (...) {
        std::fputs("[error] RoutineScheduler: a routine threw while it was stopped\n", stderr);
    }
}

RoutineHandle RoutineScheduler::Start(Routine routine, const void* host, std::weak_ptr<const void> hostToken,
                                      bool hostStopsRoutines) {
    if (!routine.Valid()) return {};
    RoutineIdentity identity = routine.Identity();
    auto state = Launch(routine.Release(), identity, host, std::move(hostToken), hostStopsRoutines);
    return RoutineHandle(state);
}

std::shared_ptr<RoutineState> RoutineScheduler::Launch(Routine::Handle handle, const RoutineIdentity& identity,
                                                       const void* host, std::weak_ptr<const void> token,
                                                       bool hostStopsRoutines) {
    auto state = std::make_shared<RoutineState>();
    state->handle = handle;
    state->identity = identity;
    state->host = host;
    state->hostToken = std::move(token);
    state->hostStopsRoutines = hostStopsRoutines;
    state->sequence = _nextSequence++;
    _states.push_back(state);
    Step(*state);
    return state;
}

bool RoutineScheduler::WaitsForNextFrameAgain(const RoutineState& state) {
    // The commonest yield by far: a routine that waited for a frame asks for another. A frame wait
    // holds no condition, custom wait or child (Step sets those only with their own kinds) and stays
    // listed where it is, so there is nothing to undo. The wait is left in the promise: the next
    // yield overwrites it, and a frame wait owns nothing.
    const auto& wait = state.handle.promise().wait;
    const bool nextFrame = std::holds_alternative<NextFrame>(wait) || std::holds_alternative<std::monostate>(wait);
    return nextFrame && state.kind == WaitKind::NextFrame;
}

void RoutineScheduler::Step(RoutineState& s) {
    RoutineState* state = &s;
    if (state->status != RoutineStatus::Running) return;
    ++_depth;
    state->resuming = true;
    state->handle.resume();
    state->resuming = false;
    --_depth;

    if (state->status == RoutineStatus::Stopped) {
        // Stopped from inside its own body: the frame could not be destroyed while it ran.
        if (state->handle) {
            state->handle.destroy();
            state->handle = {};
        }
        return;
    }
    if (state->handle.done()) {
        Complete(*state);
        return;
    }

    state->setPass = _pass;
    state->setFrame = Time::Mutable().frameCount;
    if (WaitsForNextFrameAgain(*state)) return;
    TakeWait(*state);
}

void RoutineScheduler::Complete(RoutineState& state) {
    const auto& failure = state.handle.promise().failure;
    if (!failure.empty())
        Log::Error("Routine " + state.identity.declaringType + "." + state.identity.name + " failed: " + failure);
    Finish(state, RoutineStatus::Completed);
}

void RoutineScheduler::TakeWait(RoutineState& s) {
    RoutineState* state = &s;
    auto& promise = state->handle.promise();
    state->condition = nullptr;
    state->custom.reset();
    auto wait = std::exchange(promise.wait, std::monostate{});
    const auto& t = Time::Mutable();
    std::visit(
        [&](auto& w) {
            using W = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<W, std::monostate> || std::is_same_v<W, NextFrame>) {
                state->kind = WaitKind::NextFrame;
            } else if constexpr (std::is_same_v<W, EndOfFrame>) {
                state->kind = WaitKind::EndOfFrame;
            } else if constexpr (std::is_same_v<W, PhysicsStep>) {
                state->kind = WaitKind::PhysicsStep;
            } else if constexpr (std::is_same_v<W, WaitSeconds>) {
                state->kind = WaitKind::Seconds;
                state->until = t.time + w.seconds;
            } else if constexpr (std::is_same_v<W, WaitSecondsRealtime>) {
                state->kind = WaitKind::SecondsRealtime;
                state->until = t.unscaledTime + w.seconds;
            } else if constexpr (std::is_same_v<W, WaitUntil>) {
                state->kind = WaitKind::Until;
                state->condition = std::move(w.condition);
            } else if constexpr (std::is_same_v<W, WaitWhile>) {
                state->kind = WaitKind::While;
                state->condition = std::move(w.condition);
            } else if constexpr (std::is_same_v<W, std::shared_ptr<CustomWait>>) {
                state->kind = WaitKind::Custom;
                state->custom = std::move(w);
            } else if constexpr (std::is_same_v<W, std::shared_ptr<Routine>>) {
                state->kind = WaitKind::Nested;
                Routine nested = std::move(*w);
                if (!nested.Valid()) {
                    state->kind = WaitKind::NextFrame;
                    return;
                }
                RoutineIdentity id = nested.Identity();
                state->child = Launch(nested.Release(), id, state->host, state->hostToken, state->hostStopsRoutines);
                state->child->parent = state->weak_from_this();
            }
        },
        wait);

    // A nested routine that ended in its first step hands control straight back.
    if (state->kind == WaitKind::Nested && state->child && state->child->status != RoutineStatus::Running) {
        state->child.reset();
        state->kind = WaitKind::None;
        Step(*state);
        return;
    }
    List(*state);
}

void RoutineScheduler::List(RoutineState& state) {
    RoutinePass pass = state.status == RoutineStatus::Running ? PassFor(state.kind) : RoutinePass::None;
    if (pass == state.listedIn) return;
    state.listedIn = pass;
    ++state.listing;
    if (pass != RoutinePass::None) _arrivals.push_back({state.shared_from_this(), state.listing});
}

void RoutineScheduler::TakeArrivals() {
    for (Listed& arrival : _arrivals) {
        RoutineState& s = *arrival.state;
        if (!arrival.Current(s.listedIn)) continue;
        auto& list = _listed[static_cast<int>(s.listedIn)];
        // Mostly new routines, which go last; a routine back from another wait goes to its place.
        auto at = list.end();
        while (at != list.begin() && (at - 1)->state->sequence > s.sequence) --at;
        list.insert(at, std::move(arrival));
    }
    _arrivals.clear();
}

void RoutineScheduler::Finish(RoutineState& s, RoutineStatus status) {
    RoutineState* state = &s;
    if (state->status != RoutineStatus::Running) return;
    state->status = status;
    ++_ended;
    if (state->handle && !state->resuming) {
        state->handle.destroy();
        state->handle = {};
    }
    if (state->child) {
        auto child = std::move(state->child);
        StopState(*child);
    }
    auto callbacks = std::move(state->onEnded);
    for (auto& cb : callbacks) cb(status == RoutineStatus::Stopped);

    if (auto parent = state->parent.lock(); parent && parent->status == RoutineStatus::Running &&
                                            parent->kind == WaitKind::Nested && parent->child.get() == state) {
        parent->child.reset();
        parent->kind = WaitKind::None;
        Step(*parent);
    }
}

void RoutineScheduler::StopState(RoutineState& state) {
    state.parent.reset();  // a stopped child does not wake a parent that is being stopped too
    Finish(state, RoutineStatus::Stopped);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (auto s = handle.State()) Finish(*s, RoutineStatus::Stopped);
}

void RoutineScheduler::StopAllFor(const void* host) {
    bool any = false;
    for (auto& s : _states) any = any || (s->host == host && s->status == RoutineStatus::Running);
    if (!any) return;
    auto snapshot = _states;
    for (auto& s : snapshot)
        if (s->host == host && s->status == RoutineStatus::Running) StopState(*s);
    Compact();
}

void RoutineScheduler::StopAll() {
    auto snapshot = _states;
    for (auto& s : snapshot) StopState(*s);
    _states.clear();
    for (auto& list : _listed) list.clear();
    _arrivals.clear();
}

void RoutineScheduler::Prefetch(const std::vector<Listed>& list, size_t i, size_t count) {
    // A pass reads up to four places per routine that lie apart on the heap: its state, the
    // host's token, the coroutine frame and the host. Asking for the state two steps before the rest lets the
    // rest be found through it without waiting.
    constexpr size_t kStateAhead = 16, kFrameAhead = 8;
    if (i + kStateAhead < count) __builtin_prefetch(list[i + kStateAhead].state.get());
    if (i + kFrameAhead >= count) return;
    const RoutineState& s = *list[i + kFrameAhead].state;
    // A small routine's frame: where it resumes, its promise and its saved arguments.
    const char* frame = static_cast<const char*>(s.handle.address());
    for (int line = 0; line < detail::kRoutineFrameLines; ++line) __builtin_prefetch(frame + 64 * line);
    // The body mostly works on its host, which lies elsewhere again.
    __builtin_prefetch(s.host);
    // A weak_ptr is a pointer and its control block; the hint is never dereferenced.
    if (!s.hostStopsRoutines) __builtin_prefetch(reinterpret_cast<const void* const*>(&s.hostToken)[1]);
}

template <typename Ready>
void RoutineScheduler::ResumeWhere(RoutinePass which, Ready ready) {
    TakeArrivals();
    uint64_t pass = ++_pass;
    ++_depth;
    // Arrivals wait in _arrivals until the next pass, so this list holds still during the walk;
    // whatever moves during it was stepped in it and would not run again anyway.
    std::vector<Listed>& list = _listed[static_cast<int>(which)];
    const size_t count = list.size();
    bool moved = false;
    for (size_t i = 0; i < count; ++i) {
        Prefetch(list, i, count);
        const Listed& entry = list[i];
        RoutineState& s = *entry.state;
        if (!entry.Current(which)) {
            moved = true;
            continue;
        }
        if (s.setPass >= pass) continue;
        if (s.host && !s.hostStopsRoutines && s.hostToken.expired()) {
            StopState(s);
            continue;
        }
        if (ready(s)) {
            Step(s);
            moved = moved || !entry.Current(which);
        }
    }
    --_depth;
    if (moved && _depth == 0) std::erase_if(list, [which](const Listed& l) { return !l.Current(which); });
    Compact();
}

void RoutineScheduler::ResumeAfterPhysicsStep() {
    ResumeWhere(RoutinePass::PhysicsStep, [](RoutineState& s) { return s.kind == WaitKind::PhysicsStep; });
}

void RoutineScheduler::ResumeFrame() {
    const auto& t = Time::Mutable();
    ResumeWhere(RoutinePass::Frame, [&](RoutineState& s) {
        if (s.setFrame >= t.frameCount) return false;  // every frame wait lasts at least one frame
        switch (s.kind) {
            case WaitKind::NextFrame:
                return true;
            case WaitKind::Seconds:
                return t.time >= s.until;
            case WaitKind::SecondsRealtime:
                return t.unscaledTime >= s.until;
            case WaitKind::Until:
                return !s.condition || s.condition();
            case WaitKind::While:
                return !s.condition || !s.condition();
            case WaitKind::Custom:
                return !s.custom || !s.custom->KeepWaiting();
            default:
                return false;
        }
    });
}

void RoutineScheduler::ResumeEndOfFrame() {
    ResumeWhere(RoutinePass::EndOfFrame, [](RoutineState& s) { return s.kind == WaitKind::EndOfFrame; });
}

size_t RoutineScheduler::RunningCount() const {
    return static_cast<size_t>(
        std::count_if(_states.begin(), _states.end(), [](auto& s) { return s->status == RoutineStatus::Running; }));
}

void RoutineScheduler::Compact() {
    if (_depth > 0 || _ended == 0) return;
    _ended = 0;
    std::erase_if(_states, [](auto& s) { return s->status != RoutineStatus::Running; });
    for (int pass = 0; pass < 3; ++pass)
        std::erase_if(_listed[pass], [pass](const Listed& l) { return !l.Current(static_cast<RoutinePass>(pass)); });
}

}  // namespace platform
