#pragma once

#include <memory>
#include <vector>

#include "platform/routines/Routine.h"

namespace platform {

namespace detail {
enum class WaitKind { None, NextFrame, EndOfFrame, PhysicsStep, Seconds, SecondsRealtime, Until, While, Custom, Nested };

struct RoutineState {
    Routine::Handle handle;
    RoutineIdentity identity;
    std::weak_ptr<const void> hostToken;
    const void* host = nullptr;
    RoutineStatus status = RoutineStatus::Running;
    bool resuming = false;

    WaitKind kind = WaitKind::None;
    uint64_t setPass = 0;
    uint64_t setFrame = 0;
    double until = 0;
    std::function<bool()> condition;
    std::shared_ptr<CustomWait> custom;
    std::shared_ptr<RoutineState> child;
    std::weak_ptr<RoutineState> parent;

    std::vector<std::function<void(bool)>> onEnded;
};
}  // namespace detail

// Runs routines at the fixed points of the frame: after each physics step, after the frame
// callbacks, and at the end of the frame.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the first step at once. The routine stops when the host token expires.
    RoutineHandle Start(Routine routine, const void* host, std::weak_ptr<const void> hostToken);
    void Stop(const RoutineHandle& handle);
    void StopAllFor(const void* host);
    void StopAll();

    void ResumeAfterPhysicsStep();
    void ResumeFrame();
    void ResumeEndOfFrame();

    size_t RunningCount() const;

private:
    std::shared_ptr<detail::RoutineState> Launch(Routine::Handle handle, const RoutineIdentity& identity,
                                                 const void* host, std::weak_ptr<const void> token);
    void Step(const std::shared_ptr<detail::RoutineState>& state);
    void Finish(const std::shared_ptr<detail::RoutineState>& state, RoutineStatus status);
    void StopState(const std::shared_ptr<detail::RoutineState>& state);
    template <typename Ready>
    void ResumeWhere(Ready ready);
    void Compact();

    std::vector<std::shared_ptr<detail::RoutineState>> _states;
    uint64_t _pass = 1;
    int _depth = 0;
};

}  // namespace platform
