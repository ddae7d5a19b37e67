#pragma once

#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/render/RenderMode.h"

namespace platform {

struct RenderDemoOptions {
    RenderMode mode = RenderMode::Offscreen;
    std::string screenshotDir;  // empty: no PNG
    std::string screenshotName = "render-demo";
    int width = 540;
    int height = 960;
    // Frames simulated (1/60 s each) before the screenshot; the window mode runs until closed.
    int frames = 20;
};

// Draws the demo scene: a lit row of primitives on a ground slab, a textured quad, a confetti
// burst, a 3D text label and a UI canvas with a panel of widgets (a sprite image, a half-filled
// bar, a rich-text caption and a button that replays the confetti). Offscreen and headless runs
// simulate `frames` frames, write DIR/<screenshotName>.png when a directory is given (not in
// headless mode) and return 0; the window runs until closed. Returns 1 when the surface cannot be
// made or the PNG cannot be written. Needs that no Engine exists yet (it makes its own).
int RunRenderDemo(const RenderDemoOptions& options);

// A point of the demo's picture and what it must show there. Exact probes must match within
// `tolerance` per channel (0..255); lit probes only need the expected colour's strongest channel
// to be clearly the strongest there.
struct RenderDemoProbe {
    std::string name;
    int x, y;  // pixels, origin bottom left
    Color expected;
    bool exact;
    int tolerance = 12;
};

// Where the demo's known colours are for a picture of width x height.
std::vector<RenderDemoProbe> RenderDemoProbes(int width, int height);

}  // namespace platform
