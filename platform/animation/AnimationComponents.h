#pragma once

namespace platform {

// Registers the prefab factory "Animator": fields "states" ("Runner" for the runner's table of
// procedural clips, the default), "speed" and "crossFade" (seconds).
void RegisterAnimationComponents();

}  // namespace platform
