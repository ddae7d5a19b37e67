#pragma once

#include <chrono>
#include <cmath>

#include "kit/runtime/DateTimeExtensions.h"
#include "platform/scene/Engine.h"

namespace ZephyrNavigation {

// The UTC clock of the navigation rules (back-button double press, popup wait limits): the
// wall clock read once, advanced by the engine's real clock. The running game reads the same
// time as the wall clock; a test on the manual clock moves it exactly with its frames.
inline ZephyrUtils::DateTime NavigationUtcNow() {
    using namespace std::chrono;
    static const ZephyrUtils::DateTime anchor = time_point_cast<milliseconds>(system_clock::now());
    platform::Engine* engine = platform::Engine::Current();
    const double seconds = engine ? engine->clock().Now() : 0.0;
    return anchor + milliseconds(std::llround(seconds * 1000.0));
}

}  // namespace ZephyrNavigation
