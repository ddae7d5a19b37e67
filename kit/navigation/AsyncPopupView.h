#pragma once

#include <memory>
#include <string>

#include "kit/navigation/PopupView.h"
#include "kit/runtime/DateTimeExtensions.h"
#include "kit/runtime/ZepLog.h"
#include "platform/routines/Routine.h"

namespace ZephyrNavigation {

// A popup whose content is prepared (InitializeContent) before it shows, optionally behind a
// loading overlay; a wait limit closes it when the content takes too long.
class AsyncPopupView : public PopupView {
public:
    using PopupView::Open;

    ZephyrLog::ZepLog Log{"AsyncPopupView", ZephyrLog::DebugLevels::Info};

    // The parameters in use (the caller's when they were async ones).
    const std::shared_ptr<AsyncPopupParams>& PopupParams() const { return _popupParams; }
    bool ContentInitialized() const { return _contentInitialized; }
    bool PopupOpened() const { return _popupOpened; }

    void OnOpened() override;
    bool OpenPopup(std::shared_ptr<ZephyrNavigation::PopupParams> params) override;
    void ClosePopup() override;
    void CloseButtonClicked() override;

    // Whether the popup may open; false closes it at once. Given the caller's parameters when
    // they were async ones, else none.
    virtual bool CheckRequiredConditions(const AsyncPopupParams* params) { return true; }
    // Prepares the content; the default waits one frame.
    virtual platform::Routine InitializeContent();

    std::string TypeName() const override { return "AsyncPopupView"; }

    static constexpr float WaitTimerInterval = 0.1f;

private:
    void ContentFinished(bool isStopped);
    void OverlayClosed(const std::string& contentType);
    void StopRoutines();
    static platform::Routine WaitTimer(platform::Ref<AsyncPopupView> self);

    std::shared_ptr<AsyncPopupParams> _popupParams;
    bool _contentInitialized = false;
    bool _popupOpened = false;
    ZephyrUtils::DateTime _toBeClosedAt = ZephyrUtils::DateTimeExtensions::MaxValue;
    std::string _contentInitializationKey;
    std::string _waitTimerKey;
    platform::ScopedConnection _overlayClosed;
};

}  // namespace ZephyrNavigation
