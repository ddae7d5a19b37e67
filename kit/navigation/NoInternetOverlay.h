#pragma once

#include <memory>
#include <string>

#include "kit/navigation/OverlayView.h"

namespace ZephyrNavigation {

// Shown while the device is offline ("NoInternetOverlay"); closes itself when the connection
// returns.
class NoInternetOverlay : public OverlayView {
public:
    using OverlayView::Open;
    void Open(std::shared_ptr<ZephyrNavigation::OverlayParams> params) override;
    void Close() override;
    std::string TypeName() const override { return "NoInternetOverlay"; }

private:
    platform::ScopedConnection _statusChanged;
};

}  // namespace ZephyrNavigation
