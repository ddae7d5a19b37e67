#pragma once

#include <cstdint>

#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"

namespace platform {

struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 0.333f;
    uint64_t frameCount = 0;
    bool inPhysicsStep = false;
};

// The engine's clocks as seen by components. Game time follows the time scale, real time does
// not; during a physics step deltaTime is the fixed step.
class Time {
public:
    static float deltaTime() { return _state.inPhysicsStep ? _state.fixedDeltaTime : _state.deltaTime; }
    static float unscaledDeltaTime() { return _state.unscaledDeltaTime; }
    static double time() { return _state.inPhysicsStep ? _state.fixedTime : _state.time; }
    static double unscaledTime() { return _state.unscaledTime; }
    static double realtimeSinceStartup() { return _state.unscaledTime; }
    static double fixedTime() { return _state.fixedTime; }
    static float fixedDeltaTime() { return _state.fixedDeltaTime; }
    static void SetFixedDeltaTime(float seconds) { _state.fixedDeltaTime = seconds; }
    static float timeScale() { return _state.timeScale; }
    static void SetTimeScale(float scale);
    static uint64_t frameCount() { return _state.frameCount; }
    static bool inFixedTimeStep() { return _state.inPhysicsStep; }
    static float maximumDeltaTime() { return _state.maximumDeltaTime; }

    // Raised with the new value whenever the time scale changes.
    static Event<float>& TimeScaleChanged();

    // The engine's write access.
    static TimeState& Mutable() { return _state; }
    static void Reset() { _state = TimeState{}; }

private:
    static inline TimeState _state{};
    static inline ResetEntry _reset{[] { Reset(); }};
};

}  // namespace platform
