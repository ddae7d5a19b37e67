#pragma once

#include <memory>

#include "kit/navigation/PanelView.h"
#include "platform/core/Object.h"

namespace platform {
class Image;
}

namespace game {

// The start-up screen: the title "Inkstride", a moving progress bar and "Loading…".
class LoadingPanelView : public ZephyrNavigation::PanelView {
public:
    using ZephyrNavigation::PanelView::Open;
    void Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) override;
    void OnFrame() override;
    std::string TypeName() const override { return "LoadingPanelView"; }

    platform::Ref<platform::Image> _progressFill;

private:
    double _openedAt = 0;
};

// A panel with no content yet: it reports itself open at once.
class PlainPanelView : public ZephyrNavigation::PanelView {
public:
    using ZephyrNavigation::PanelView::Open;
    void Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) override;
    std::string TypeName() const override { return "PlainPanelView"; }
};

// Stands in for the game-over screen: opens and completes at once (no payout, no animation).
class PlainGameOverPanelView : public ZephyrNavigation::PanelView {
public:
    using ZephyrNavigation::PanelView::Open;
    void Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) override;
    std::string TypeName() const override { return "PlainGameOverPanelView"; }
};

}  // namespace game
