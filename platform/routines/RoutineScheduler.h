#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/routines/Routine.h"

namespace platform {

namespace detail {
enum class WaitKind : uint8_t {
    None,
    NextFrame,
    EndOfFrame,
    PhysicsStep,
    Seconds,
    SecondsRealtime,
    Until,
    While,
    Custom,
    Nested
};

// The passes of the frame a routine can wait for; routines waiting for something else (a nested
// routine) are listed in none.
enum class RoutinePass : int8_t { None = -1, PhysicsStep = 0, Frame = 1, EndOfFrame = 2 };

// What a pass reads of every routine comes first, on one cache line of its own: a routine that
// waits for frames costs a pass that line.
struct alignas(64) RoutineState : std::enable_shared_from_this<RoutineState> {
    Routine::Handle handle;
    const void* host = nullptr;
    RoutineStatus status = RoutineStatus::Running;
    bool resuming = false;
    bool hostStopsRoutines = false;
    WaitKind kind = WaitKind::None;
    RoutinePass listedIn = RoutinePass::None;
    uint32_t listing = 0;  // bumped on every move between passes; older entries are stale
    uint64_t setPass = 0;
    uint64_t setFrame = 0;
    std::weak_ptr<const void> hostToken;  // looked at only when the host does not stop its routines
    uint64_t sequence = 0;                // launch order, which every pass keeps
    double until = 0;
    std::shared_ptr<CustomWait> custom;
    std::function<bool()> condition;

    std::shared_ptr<RoutineState> child;
    std::weak_ptr<RoutineState> parent;
    std::vector<std::function<void(bool)>> onEnded;
    RoutineIdentity identity;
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

    // Runs the first step at once. The routine stops when the host token expires; a host that
    // calls StopAllFor before it goes (`hostStopsRoutines`) spares every pass a look at its token.
    RoutineHandle Start(Routine routine, const void* host, std::weak_ptr<const void> hostToken,
                        bool hostStopsRoutines = false);
    void Stop(const RoutineHandle& handle);
    void StopAllFor(const void* host);
    void StopAll();

    void ResumeAfterPhysicsStep();
    void ResumeFrame();
    void ResumeEndOfFrame();

    size_t RunningCount() const;

private:
    // A routine listed in a pass, as it was listed: stale once the routine moved on.
    struct Listed {
        std::shared_ptr<detail::RoutineState> state;
        uint32_t listing;
        bool Current(detail::RoutinePass pass) const {
            return state->listing == listing && state->listedIn == pass && state->status == RoutineStatus::Running;
        }
    };

    std::shared_ptr<detail::RoutineState> Launch(Routine::Handle handle, const RoutineIdentity& identity,
                                                 const void* host, std::weak_ptr<const void> token,
                                                 bool hostStopsRoutines);
    void Step(detail::RoutineState& state);
    // A routine whose body returned: reports what escaped it, if anything, and finishes it.
    [[gnu::noinline]] void Complete(detail::RoutineState& state);
    // Sets up the wait a step yielded, other than another frame wait; apart from Step, whose
    // common path it would otherwise burden.
    [[gnu::noinline]] void TakeWait(detail::RoutineState& state);
    void Finish(detail::RoutineState& state, RoutineStatus status);
    void StopState(detail::RoutineState& state);
    // Files the routine under the pass its wait needs (taken in at the start of the next pass).
    void List(detail::RoutineState& state);
    // Whether a routine yields another frame wait and stays as it is; false when it needs the full set-up.
    static bool WaitsForNextFrameAgain(const detail::RoutineState& state);
    void TakeArrivals();
    template <typename Ready>
    void ResumeWhere(detail::RoutinePass pass, Ready ready);
    void Compact();
    // Warms the cache for the routines a few places after `i` in a pass's list.
    static void Prefetch(const std::vector<Listed>& list, size_t i, size_t count);

    std::vector<std::shared_ptr<detail::RoutineState>> _states;  // every routine, in launch order
    std::vector<Listed> _listed[3];                              // per pass, in launch order
    std::vector<Listed> _arrivals;
    uint64_t _nextSequence = 0;
    size_t _ended = 0;  // routines ended since the last compaction
    uint64_t _pass = 1;
    int _depth = 0;
};

}  // namespace platform
