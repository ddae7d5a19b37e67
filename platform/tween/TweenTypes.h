#pragma once

#include <cstdint>

namespace platform {

// How a tween with several loops plays each loop after the first.
// One byte: it sits among the flags a tween update reads.
enum class LoopType : uint8_t {
    Restart,      // jump back to the start
    Yoyo,         // play back and forth
    Incremental,  // each loop continues from where the previous ended (tweens only; sequences restart)
};

// Explicit life state of a tween or sequence. A handle whose tween is gone reads Killed.
enum class TweenState {
    Running,    // advancing each update (possibly still inside its delay)
    Paused,     // kept, not advancing
    Completed,  // reached its end and kept (auto-kill off, or nested in a sequence)
    Killed,     // dead: every call on it is ignored
};

const char* ToString(LoopType type);
const char* ToString(TweenState state);

}  // namespace platform
