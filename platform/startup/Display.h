#pragma once

#include <memory>

#include "platform/core/Result.h"
#include "platform/render/RenderMode.h"
#include "platform/render/Window.h"
#include "platform/startup/DisplaySettings.h"

namespace platform {

// Opens the surface `mode` asks for at the settings' size, feeds its pointer and key samples to
// Input and attaches the UI system. Fails with "Cannot open the display: <reason>".
Result<std::unique_ptr<Window>> OpenDisplay(RenderMode mode, const DisplaySettings& settings);

}  // namespace platform
