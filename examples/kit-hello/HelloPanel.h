#pragma once

#include <memory>
#include <string>

#include "kit/navigation/CommonContentTypes.h"
#include "kit/navigation/PanelView.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace kithello {

// The one full-screen panel: the launch count and a button that queues the popup again. It is the
// main menu, so the back button (Escape) closes a popup first and quits when pressed twice.
class HelloPanel : public ZephyrNavigation::PanelView {
public:
    static constexpr const char* ContentTypeName = ZephyrNavigation::CommonContentTypes::MainMenuPanel;

    // Builds the view under `root` (a full-screen UI object), inactive.
    static HelloPanel& Build(platform::Transform& root);

    using ZephyrNavigation::PanelView::Open;
    // Shows the stored launch count, then reports itself open (no opening animation).
    void Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) override;
    std::string TypeName() const override { return "HelloPanel"; }

private:
    platform::Ref<platform::Text> _launches;
};

}  // namespace kithello
