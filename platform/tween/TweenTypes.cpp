/*
 * Maps loop types and tween states to string literals, which live for the whole program, so
 * callers need not free or copy them; a value outside the enumerators, such as a cast integer,
 * yields "Unknown".
 */
#include "platform/tween/TweenTypes.h"

namespace platform {

const char* ToString(LoopType type) {
    switch (type) {
        case LoopType::Restart:
            return "Restart";
        case LoopType::Yoyo:
            return "Yoyo";
        case LoopType::Incremental:
            return "Incremental";
    }
    return "Unknown";
}

const char* ToString(TweenState state) {
    switch (state) {
        case TweenState::Running:
            return "Running";
        case TweenState::Paused:
            return "Paused";
        case TweenState::Completed:
            return "Completed";
        case TweenState::Killed:
            return "Killed";
    }
    return "Unknown";
}

}  // namespace platform
