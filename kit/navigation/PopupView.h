#pragma once

#include <memory>
#include <vector>

#include "kit/navigation/ContentBase.h"
#include "kit/navigation/PopupParams.h"
#include "kit/navigation/ViewInfo.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"

namespace ZephyrNavigation {

// Base of the popup views: scales in when opened and out when closed; the close button is
// shown only while the popup is fully open.
class PopupView : public ContentBase {
public:
    using ContentBase::Open;

    // May be absent.
    platform::Ref<platform::Button> CloseButton;
    // Shown and hidden together with the close button.
    std::vector<platform::Ref<platform::GameObject>> _closeButtonElements;

    // Hides the close button, then plays the closing animation.
    void Close() override;

    // Opens (Open), hides the close button and plays the opening animation.
    virtual bool OpenPopup(std::shared_ptr<PopupParams> params);
    // Shows the popup again with its earlier parameters.
    virtual bool RestorePopup(const ViewInfo& info);
    // Default: activates the view; the earlier parameters stay.
    virtual void Restore(const ViewInfo& info);
    // Default: Initialize and activate.
    virtual void Open(std::shared_ptr<PopupParams> params);
    virtual void ClosePopup();
    // Hides at once, without animation, and reports the close.
    virtual void ClosePopupNow();
    // Closes the active popup through the manager while the close button is shown.
    virtual void CloseButtonClicked();
    // Scale to 1 over 0.3 s (out-back); then OnOpened and the close button.
    virtual void OpeningAnimation();
    // Scale to 0.3 over 0.2 s (in-back); then hidden and OnClosed.
    virtual void ClosingAnimation();

    void CleanCloseCallback() { CloseCallback = nullptr; }
    void SetCloseButtonVisibility(bool visible);

    static constexpr float OpeningDuration = 0.3f;
    static constexpr float ClosingDuration = 0.2f;
    static constexpr float ClosedScale = 0.3f;

    std::string TypeName() const override { return "PopupView"; }

private:
    platform::ScopedConnection _closeButtonClick;
};

}  // namespace ZephyrNavigation
