/*
 * Declares the tracking-permission overlay and the parameters it is opened with. The parameters
 * add two flags to the common overlay ones; the view keeps them from Open on, so that a button
 * click can pass them to the controller and the report. The scene references are resolved at each
 * use, and a missing one is skipped. The status and click connections belong to the view and are
 * renewed on each open.
 */
#pragma once

#include <memory>
#include <string>

#include "kit/navigation/CommonContentTypes.h"
#include "kit/navigation/OverlayView.h"
#include "kit/runtime/ZepLog.h"
#include "platform/math/Color.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ZephyrGM {
class RemoteString;
}

namespace ZephyrNavigation {

class ITrackingAuthorization;

class IDFAAuthorizationOverlayParams : public OverlayParams {
public:
    // The default content type is this overlay's own, so the manager finds its view without the
    // caller naming it.
    explicit IDFAAuthorizationOverlayParams(bool openedAtStart = false, bool isInitial = false,
                                            std::string contentType = CommonContentTypes::IDFAAuthorizationOverlay,
                                            bool ignoreCloseButton = false, bool showBackgroundImage = true,
                                            bool animationEnabled = true)
        : OverlayParams(std::move(contentType), ignoreCloseButton, showBackgroundImage, animationEnabled),
          OpenedAtStart(openedAtStart),
          IsInitial(isInitial) {}

    bool OpenedAtStart;
    bool IsInitial;
};

// Asks the player to allow tracking before the platform's own prompt. Counts its opens in the
// preferences store and reports the decision ("ATTCustomOverlay") once the backend client is
// initialized.
class IDFAAuthorizationOverlay : public OverlayView {
public:
    using OverlayView::Open;

    // Changing this text would start the count again from 0, as the stored number is looked up by
    // it.
    static constexpr const char* _totalShowCountKey = "attOverlayTotalShowCountKey";
    static constexpr const char* HeaderKey = "idfaAuthorizationHeader";
    static constexpr const char* DescriptionKey = "idfaAuthorizationDesc";
    static constexpr const char* HeaderDefault =
        "<b><color=#02CE55>Allow now</color></b>, so you will not be distracted by random ads later!";
    static constexpr const char* DescriptionDefault = "97% of users want to see tailored ads.";
    // Seconds for one fade; a full pulse, out and back, takes 1.2.
    static constexpr float GlowDuration = 0.6f;

    // Scene data.
    platform::Ref<platform::Text> _headerText;
    platform::Ref<platform::Text> _descriptionText;
    platform::Ref<platform::Button> _laterButton;
    platform::Ref<platform::Button> _allowButton;
    platform::Ref<platform::Image> _glowImage;
    // The controller the buttons ask; none: they only close the overlay.
    ITrackingAuthorization* _tracking = nullptr;

    ZephyrLog::ZepLog Log{"IDFAAuthorizationOverlay", ZephyrLog::DebugLevels::Debug};

    // The open counter in the preferences store (0 when absent).
    static int _totalShowCount();
    static void SetTotalShowCount(int value);

    IDFAAuthorizationOverlay();
    // Defined in the .cpp, where RemoteString must be a complete type for the unique_ptr members
    // to be destroyed.
    ~IDFAAuthorizationOverlay() override;

    void OnCreate() override;
    void Open(std::shared_ptr<ZephyrNavigation::OverlayParams> params) override;
    void Close() override;
    void AllowClicked();
    void LaterClicked();

    // Null before the first open, and after an open whose parameters were of another kind.
    const std::shared_ptr<IDFAAuthorizationOverlayParams>& Params() const { return _params; }
    bool IsGlowing() const { return _glowTween.IsActive(); }
    std::string TypeName() const override { return "IDFAAuthorizationOverlay"; }

private:
    void SetButtonsInteractable(bool on);
    // Also callable with no pulse running: it then just puts back the recorded colour at alpha 1.
    void StopGlow();
    void ReportDecision(const std::string& result);

    std::unique_ptr<ZephyrGM::RemoteString> _headerString;
    std::unique_ptr<ZephyrGM::RemoteString> _descriptionString;
    std::shared_ptr<IDFAAuthorizationOverlayParams> _params;
    platform::Tween _glowTween;
    // White until OnCreate reads the image, and left white when the scene has no glow image.
    platform::Color _initialGlowColor = platform::Color::white();
    platform::ScopedConnection _statusChanged;
    platform::ScopedConnection _laterClick;
    platform::ScopedConnection _allowClick;
};

}  // namespace ZephyrNavigation
