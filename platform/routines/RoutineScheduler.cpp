#include "platform/routines/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/time/Time.h"

namespace platform {

using detail::RoutineState;
using detail::WaitKind;

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Routine routine, const void* host, std::weak_ptr<const void> hostToken) {
    if (!routine.Valid()) return {};
    RoutineIdentity identity = routine.Identity();
    auto state = Launch(routine.Release(), identity, host, std::move(hostToken));
    return RoutineHandle(state);
}

std::shared_ptr<RoutineState> RoutineScheduler::Launch(Routine::Handle handle, const RoutineIdentity& identity,
                                                       const void* host, std::weak_ptr<const void> token) {
    auto state = std::make_shared<RoutineState>();
    state->handle = handle;
    state->identity = identity;
    state->host = host;
    state->hostToken = std::move(token);
    _states.push_back(state);
    Step(state);
    return state;
}

void RoutineScheduler::Step(const std::shared_ptr<RoutineState>& state) {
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
    auto& promise = state->handle.promise();
    if (state->handle.done()) {
        if (!promise.failure.empty()) {
            Log::Error("Routine " + state->identity.declaringType + "." + state->identity.name +
                       " failed: " + promise.failure);
        }
        Finish(state, RoutineStatus::Completed);
        return;
    }

    state->setPass = _pass;
    state->setFrame = Time::Mutable().frameCount;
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
                state->child = Launch(nested.Release(), id, state->host, state->hostToken);
                state->child->parent = state;
            }
        },
        wait);

    // A nested routine that ended in its first step hands control straight back.
    if (state->kind == WaitKind::Nested && state->child && state->child->status != RoutineStatus::Running) {
        state->child.reset();
        state->kind = WaitKind::None;
        Step(state);
    }
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state, RoutineStatus status) {
    if (state->status != RoutineStatus::Running) return;
    state->status = status;
    if (state->handle && !state->resuming) {
        state->handle.destroy();
        state->handle = {};
    }
    if (state->child) {
        auto child = std::move(state->child);
        StopState(child);
    }
    auto callbacks = std::move(state->onEnded);
    for (auto& cb : callbacks) cb(status == RoutineStatus::Stopped);

    if (auto parent = state->parent.lock(); parent && parent->status == RoutineStatus::Running &&
                                            parent->kind == WaitKind::Nested && parent->child == state) {
        parent->child.reset();
        parent->kind = WaitKind::None;
        Step(parent);
    }
}

void RoutineScheduler::StopState(const std::shared_ptr<RoutineState>& state) {
    state->parent.reset();  // a stopped child does not wake a parent that is being stopped too
    Finish(state, RoutineStatus::Stopped);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (auto s = handle.State()) Finish(s, RoutineStatus::Stopped);
}

void RoutineScheduler::StopAllFor(const void* host) {
    auto snapshot = _states;
    for (auto& s : snapshot)
        if (s->host == host && s->status == RoutineStatus::Running) StopState(s);
    Compact();
}

void RoutineScheduler::StopAll() {
    auto snapshot = _states;
    for (auto& s : snapshot) StopState(s);
    _states.clear();
}

template <typename Ready>
void RoutineScheduler::ResumeWhere(Ready ready) {
    uint64_t pass = ++_pass;
    ++_depth;
    size_t count = _states.size();
    for (size_t i = 0; i < count; ++i) {
        auto s = _states[i];
        if (s->status != RoutineStatus::Running || s->setPass >= pass) continue;
        if (s->hostToken.expired() && s->host) {
            StopState(s);
            continue;
        }
        if (ready(*s)) Step(s);
    }
    --_depth;
    Compact();
}

void RoutineScheduler::ResumeAfterPhysicsStep() {
    ResumeWhere([](RoutineState& s) { return s.kind == WaitKind::PhysicsStep; });
}

void RoutineScheduler::ResumeFrame() {
    const auto& t = Time::Mutable();
    ResumeWhere([&](RoutineState& s) {
        if (s.setFrame >= t.frameCount) return false;  // every frame wait lasts at least one frame
        switch (s.kind) {
            case WaitKind::NextFrame: return true;
            case WaitKind::Seconds: return t.time >= s.until;
            case WaitKind::SecondsRealtime: return t.unscaledTime >= s.until;
            case WaitKind::Until: return !s.condition || s.condition();
            case WaitKind::While: return !s.condition || !s.condition();
            case WaitKind::Custom: return !s.custom || !s.custom->KeepWaiting();
            default: return false;
        }
    });
}

void RoutineScheduler::ResumeEndOfFrame() {
    ResumeWhere([](RoutineState& s) { return s.kind == WaitKind::EndOfFrame; });
}

size_t RoutineScheduler::RunningCount() const {
    return static_cast<size_t>(std::count_if(_states.begin(), _states.end(),
                                             [](auto& s) { return s->status == RoutineStatus::Running; }));
}

void RoutineScheduler::Compact() {
    if (_depth > 0) return;
    std::erase_if(_states, [](auto& s) { return s->status != RoutineStatus::Running; });
}

}  // namespace platform

