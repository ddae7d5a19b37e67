#pragma once

#include <memory>
#include <string>

#include "kit/navigation/PanelView.h"

namespace ZephyrNavigation {

// The panel shown while the game starts ("LoadingPanel").
class LoadingPanel : public PanelView {
public:
    using PanelView::Open;
    // The base open; the panel reports no success.
    void Open(std::shared_ptr<PanelParams> params) override;
    // Hides the panel and reports the close.
    void Close() override;
    // Reports once per open: the manager reports again after Close.
    void OnClosed() override;
    std::string TypeName() const override { return "LoadingPanel"; }

private:
    bool _closeReported = false;
};

}  // namespace ZephyrNavigation
