#pragma once

#include <string>

#include "kit/navigation/OverlayView.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/Text.h"

namespace ZephyrNavigation {

// Shows the consent text; a tap on one of its links opens the link's URL.
class ConsentOverlay : public OverlayView, public platform::IPointerClickHandler {
public:
    // A rich text label whose text carries <link="url"> markup.
    platform::Ref<platform::Text> _linkText;

    void OnUiPointerClick(const platform::PointerEventData& data) override;
    void OnOkButtonClicked() {}
    std::string TypeName() const override { return "ConsentOverlay"; }
};

}  // namespace ZephyrNavigation
