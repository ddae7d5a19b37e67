#pragma once

#include <string>

#include "kit/navigation/OverlayView.h"

namespace ZephyrNavigation {

// The loading overlay ("LoadingOverlay"): the plain overlay behaviour.
class LoadingOverlay : public OverlayView {
public:
    std::string TypeName() const override { return "LoadingOverlay"; }
};

// Shown when a rewarded advert is asked for but none is loaded ("AdsNotReadyOverlay").
class AdsNotReadyOverlay : public OverlayView {
public:
    std::string TypeName() const override { return "AdsNotReadyOverlay"; }
};

}  // namespace ZephyrNavigation
