#pragma once

#include <memory>
#include <string>

#include "kit/navigation/PopupView.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace kithello {

// A welcome card: scales in, shows the launch count and the backend's player id, closes with X.
class HelloPopup : public ZephyrNavigation::PopupView {
public:
    static constexpr const char* ContentTypeName = "HelloPopup";

    // Builds the view under `root` (the popup root of the common screens), inactive.
    static HelloPopup& Build(platform::Transform& root);

    using ZephyrNavigation::PopupView::Open;
    void Open(std::shared_ptr<ZephyrNavigation::PopupParams> params) override;
    std::string TypeName() const override { return "HelloPopup"; }

private:
    platform::Ref<platform::Text> _body;
};

}  // namespace kithello
