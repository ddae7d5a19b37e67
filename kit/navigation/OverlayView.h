#pragma once

#include <memory>
#include <vector>

#include "kit/navigation/ContentBase.h"
#include "kit/navigation/OverlayParams.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"

namespace ZephyrNavigation {

// Base of the overlay views: optionally scales in and out; the close button is shown only while
// the overlay is fully open.
class OverlayView : public ContentBase {
public:
    using ContentBase::Open;

    platform::Ref<platform::Button> CloseButton;
    std::vector<platform::Ref<platform::GameObject>> _closeButtonElements;

    // The parameters of the current open.
    const std::shared_ptr<ZephyrNavigation::OverlayParams>& OverlayParams() const { return _overlayParams; }

    void Close() override;
    // Default: Initialize and activate.
    virtual void Open(std::shared_ptr<ZephyrNavigation::OverlayParams> params);
    // Closes the active overlay through the manager while the close button is shown.
    virtual void CloseButtonClicked();
    virtual void SetCloseButtonVisibility(bool visible);

    void OpenOverlay(std::shared_ptr<ZephyrNavigation::OverlayParams> params);
    void CloseOverlay() { Close(); }
    // Closes through Close() but without the scale-out: another overlay takes this one's place.
    void CloseAtOnce();

    static constexpr float OpeningDuration = 0.3f;
    static constexpr float ClosingDuration = 0.2f;
    static constexpr float ClosedScale = 0.3f;

    std::string TypeName() const override { return "OverlayView"; }

private:
    bool AnimationEnabled() const { return !_overlayParams || _overlayParams->AnimationEnabled; }
    bool _closingAtOnce = false;

    std::shared_ptr<ZephyrNavigation::OverlayParams> _overlayParams;
    platform::ScopedConnection _closeButtonClick;
};

}  // namespace ZephyrNavigation
