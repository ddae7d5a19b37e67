#pragma once

#include <memory>
#include <string>

#include "kit/navigation/ContentManagerBase.h"
#include "kit/navigation/OverlayParams.h"
#include "kit/navigation/OverlayView.h"
#include "platform/core/ProcessState.h"

namespace ZephyrNavigation {

// Holds the one overlay drawn above panels and popups.
class OverlayManager : public ContentManagerBase {
public:
    // Raised by every overlay manager when an overlay has finished opening / has closed
    // (content type); the game's trace listens here.
    static inline platform::StaticEvent<std::string> OverlayOpened;
    static inline platform::StaticEvent<std::string> OverlayClosed;

    OverlayView* PreviousOverlayView() const { return _previousOverlayView.Get(); }
    // Throws ZephyrUtils::InvalidCastError when the active view is of another kind.
    OverlayView* ActiveOverlayView() const;

    // Refuses (error line, none) while an overlay is active; else opens with the defaults.
    OverlayView* Open(const std::string& contentType);
    // Opens whatever overlay is active: another one is closed first, at once, so that exactly
    // the manager's active overlay is shown and the dimming follows it.
    virtual OverlayView* Open(std::shared_ptr<OverlayParams> params);

    void Close() override;
    void CloseButtonClicked();
    // Throws std::out_of_range for an undefined type, ZephyrUtils::InvalidCastError for a view
    // of another kind.
    OverlayView* GetOverlayView(const std::string& contentType);

    std::string TypeName() const override { return "OverlayManager"; }

protected:
    void ContentOpened() override;
    void ContentClosed(bool isSuccess) override;

private:
    void CloseOthersThan(const std::string& contentType);

    platform::Ref<OverlayView> _previousOverlayView;
};

}  // namespace ZephyrNavigation
