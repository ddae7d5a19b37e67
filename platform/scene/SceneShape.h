#pragma once

#include <cstdint>

namespace platform {

// Counts changes to the shape of the scene: parenting and sibling order, components added or
// removed, enabling and activation. Caches of facts derived from the shape (the root canvas of a
// rect, the canvases in draw order) keep the count they were computed at and recompute when it
// moved on.
class SceneShape {
public:
    static uint64_t Version() { return _version; }
    static void Changed() { ++_version; }

private:
    static inline uint64_t _version = 1;
};

}  // namespace platform
