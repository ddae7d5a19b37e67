#pragma once

#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <source_location>
#include <string>
#include <utility>
#include <variant>

#include "platform/routines/CustomWait.h"

namespace platform {

// Wait instructions a routine body yields (`co_yield NextFrame{};`). `co_yield nullptr` waits for
// the next frame as well.
struct NextFrame {};
struct EndOfFrame {};
struct PhysicsStep {};
struct WaitSeconds {
    float seconds;
};
struct WaitSecondsRealtime {
    float seconds;
};
// Yield these from a named local (`WaitUntil wait{pred}; co_yield std::move(wait);`): GCC 12
// destroys the temporaries of a `co_yield WaitUntil{[...] {...}}` expression twice when the
// routine is destroyed while suspended there, which frees the predicate's captures twice.
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

// Where a routine was declared: the class that declares the routine function and its name.
// Taken from the compiler's function signature; routines are expected to be class members.
struct RoutineIdentity {
    std::string declaringType;  // empty for free functions and lambdas
    std::string name;

    // Parses a compiler function signature such as "Routine ns::Panel::CloseAndDo(int)".
    static RoutineIdentity FromSignature(std::string_view signature);
};

class Routine;

namespace detail {
struct RoutineState;

using YieldedWait = std::variant<std::monostate, NextFrame, EndOfFrame, PhysicsStep, WaitSeconds, WaitSecondsRealtime,
                                 WaitUntil, WaitWhile, std::shared_ptr<CustomWait>, std::shared_ptr<Routine>>;

// Lines of a routine's frame the scheduler asks for ahead of resuming it.
constexpr int kRoutineFrameLines = 3;

struct RoutinePromise {
    explicit RoutinePromise(std::source_location where = std::source_location::current());

    // Frames start on a cache line, so that a small routine's resume point, promise and saved
    // arguments take as few lines as its size allows.
    static void* operator new(std::size_t size) { return ::operator new (size, std::align_val_t{64}); }
    static void operator delete(void* frame) { ::operator delete (frame, std::align_val_t{64}); }

    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always yield_value(std::nullptr_t) {
        wait = NextFrame{};
        return {};
    }
    std::suspend_always yield_value(NextFrame w) {
        wait = w;
        return {};
    }
    std::suspend_always yield_value(EndOfFrame w) {
        wait = w;
        return {};
    }
    std::suspend_always yield_value(PhysicsStep w) {
        wait = w;
        return {};
    }
    std::suspend_always yield_value(WaitSeconds w) {
        wait = w;
        return {};
    }
    std::suspend_always yield_value(WaitSecondsRealtime w) {
        wait = w;
        return {};
    }
    // Waits that own resources are taken by rvalue and moved out at once: the yielded temporary
    // lives across the suspension, and GCC 12 may destroy it a second time when a suspended
    // routine is destroyed, which must then find it empty.
    std::suspend_always yield_value(WaitUntil&& w) {
        wait = std::move(w);
        return {};
    }
    std::suspend_always yield_value(const WaitUntil& w) {
        wait = w;
        return {};
    }
    std::suspend_always yield_value(WaitWhile&& w) {
        wait = std::move(w);
        return {};
    }
    std::suspend_always yield_value(const WaitWhile& w) {
        wait = w;
        return {};
    }
    std::suspend_always yield_value(std::shared_ptr<CustomWait>&& w) {
        wait = std::move(w);
        return {};
    }
    std::suspend_always yield_value(const std::shared_ptr<CustomWait>& w) {
        wait = w;
        return {};
    }
    template <typename W>
    requires std::is_base_of_v<CustomWait, W> std::suspend_always yield_value(std::shared_ptr<W>&& w) {
        wait = std::shared_ptr<CustomWait>(std::move(w));
        return {};
    }
    template <typename W>
    requires std::is_base_of_v<CustomWait, W> std::suspend_always yield_value(const std::shared_ptr<W>& w) {
        wait = std::shared_ptr<CustomWait>(w);
        return {};
    }
    std::suspend_always yield_value(Routine&& nested);

    YieldedWait wait;
    RoutineIdentity identity;
    std::string failure;  // what() of an exception that escaped the body
};
}  // namespace detail

// A C++20 coroutine that the engine resumes over frames. Move-only; started by a host
// (Component::StartRoutine) or yielded from another routine to run nested.
class Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_handle); }
    const RoutineIdentity& Identity() const;
    // Overrides the identity taken from the declaring function.
    Routine& Named(std::string declaringType, std::string name);
    Handle Release() { return std::exchange(_handle, {}); }

private:
    void Reset() {
        if (_handle) _handle.destroy();
        _handle = {};
    }
    Handle _handle;
};

enum class RoutineStatus { Running, Completed, Stopped };

// Weak handle to a started routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : _state(std::move(s)) {}

    bool IsRunning() const;
    RoutineStatus Status() const;
    const RoutineIdentity* Identity() const;
    // Runs when the routine ends for any reason (at once if it already has); `stopped` tells why.
    void OnEnded(std::function<void(bool stopped)> callback) const;
    bool operator==(const RoutineHandle& o) const { return _state == o._state; }
    std::shared_ptr<detail::RoutineState> State() const { return _state; }

private:
    // Shared so that the outcome stays readable after the scheduler dropped the routine; the
    // coroutine frame itself is freed when the routine ends.
    std::shared_ptr<detail::RoutineState> _state;
};

}  // namespace platform
