/*
 * Restores the scene-wide defaults and copies a SkyBox's values into them; the literals in Reset
 * repeat the header's initialisers, so change both together.
 */
#include "platform/render/RenderSettings.h"

namespace platform {

void RenderSettings::Reset() {
    _ambient = {0.42f, 0.44f, 0.5f, 1};
    _skyMode = SkyMode::Gradient;
    _skyTop = {0.35f, 0.6f, 0.92f, 1};
    _skyBottom = {0.8f, 0.9f, 1.0f, 1};
    _shadows = true;
}

void SkyBox::Apply() const {
    if (mode == SkyMode::Color)
        RenderSettings::SetSkyColor(top);
    else
        RenderSettings::SetSkyGradient(top, bottom);
    if (overrideAmbient) RenderSettings::SetAmbientLight(ambient);
}

}  // namespace platform
