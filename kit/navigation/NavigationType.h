#pragma once

#include <cstdint>

namespace ZephyrNavigation {

// Where a popup request enters the wait list: the back (Queue) or the front (Stack).
enum class NavigationType : uint8_t { Queue = 0, Stack = 1 };

}  // namespace ZephyrNavigation
