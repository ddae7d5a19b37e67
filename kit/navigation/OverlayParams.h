#pragma once

#include <string>

#include "kit/navigation/CommonContentTypes.h"
#include "kit/navigation/ContentParams.h"

namespace ZephyrNavigation {

// Parameters of an overlay.
class OverlayParams : public ContentParams {
public:
    explicit OverlayParams(std::string contentType, bool ignoreCloseButton = false, bool showBackgroundImage = true,
                           bool animationEnabled = true)
        : ContentParams(std::move(contentType)),
          IgnoreCloseButton(ignoreCloseButton),
          ShowBackgroundImage(showBackgroundImage),
          AnimationEnabled(animationEnabled) {}

    // Carried for concrete overlays.
    bool IgnoreCloseButton;
    // Carried for concrete overlays; the dimming is always shown.
    bool ShowBackgroundImage;
    // Scales in and out when true; shows and hides at once when false.
    bool AnimationEnabled;
};

// The loading overlay's parameters.
class LoadingOverlayParams : public OverlayParams {
public:
    explicit LoadingOverlayParams(bool animationEnabled = true)
        : OverlayParams(CommonContentTypes::LoadingOverlay, false, true, animationEnabled) {}
};

}  // namespace ZephyrNavigation
