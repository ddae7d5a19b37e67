/*
 * Runs the custom tracking-permission overlay, from its open to the player's choice. Opening
 * counts the show, listens for a change of authorization status, then wires the buttons, fills the
 * texts and starts a pulsing glow. The allow button sends the request on and leaves the overlay
 * up, waiting for the status change to close it, while the later button closes it first and then
 * runs the tracking callback. Both choices are reported with the open flags from the stored
 * parameters and the saved show count.
 */
#include "kit/navigation/IDFAAuthorizationOverlay.h"

#include <string>

#include "kit/backend/RemoteVariable.h"
#include "kit/backend/ZepGm.h"
#include "kit/navigation/ITrackingAuthorization.h"
#include "kit/navigation/NavigationAnalytics.h"
#include "platform/prefs/Prefs.h"
#include "platform/tween/Tweens.h"

namespace ZephyrNavigation {

namespace {
const char* TrueFalse(bool value) { return value ? "True" : "False"; }
}  // namespace

int IDFAAuthorizationOverlay::_totalShowCount() { return platform::Prefs::GetInt(_totalShowCountKey, 0); }

void IDFAAuthorizationOverlay::SetTotalShowCount(int value) { platform::Prefs::SetInt(_totalShowCountKey, value); }

IDFAAuthorizationOverlay::IDFAAuthorizationOverlay() = default;

IDFAAuthorizationOverlay::~IDFAAuthorizationOverlay() = default;

void IDFAAuthorizationOverlay::OnCreate() {
    _headerString = std::make_unique<ZephyrGM::RemoteString>(HeaderKey, HeaderDefault);
    _descriptionString = std::make_unique<ZephyrGM::RemoteString>(DescriptionKey, DescriptionDefault);
    // Keeps the scene's glow colour before any pulse touches it, since StopGlow paints its red,
    // green and blue back later.
    if (platform::Image* glow = _glowImage.Get()) _initialGlowColor = glow->color();
}

void IDFAAuthorizationOverlay::Open(std::shared_ptr<ZephyrNavigation::OverlayParams> params) {
    // The cast comes before params is moved into the base open. Parameters of another kind give
    // null here, and both flags are then read as false.
    _params = std::dynamic_pointer_cast<IDFAAuthorizationOverlayParams>(params);
    // A missing counter reads as 0, so the first open stores 1.
    SetTotalShowCount(_totalShowCount() + 1);
    platform::Ref<IDFAAuthorizationOverlay> self(this);
    // Dropped even when no controller is set, so a subscription from an earlier open cannot close
    // this one.
    _statusChanged.Disconnect();
    if (_tracking)
        _statusChanged = _tracking->AuthorizationStatusChanged().Subscribe([self](ZephyrGM::IDFAAuthorizationStatus) {
            if (self) self->CloseOverlay();
        });
    OverlayView::Open(std::move(params));
    // The remote strings are made on creation, which the activation above runs the first time.
    _laterClick.Disconnect();
    _allowClick.Disconnect();
    if (platform::Button* later = _laterButton.Get())
        _laterClick = later->onClick.Subscribe([self] {
            if (self) self->LaterClicked();
        });
    if (platform::Button* allow = _allowButton.Get())
        _allowClick = allow->onClick.Subscribe([self] {
            if (self) self->AllowClicked();
        });
    SetButtonsInteractable(true);
    if (platform::Text* header = _headerText.Get(); header && _headerString) header->SetText(_headerString->Value());
    if (platform::Text* description = _descriptionText.Get(); description && _descriptionString)
        description->SetText(_descriptionString->Value());
    if (platform::Image* glow = _glowImage.Get()) {
        // Ends a pulse still running when the overlay is reopened without a close and restores
        // alpha 1, so the new pulse runs from alpha 1 to 0 and back, 0.6 seconds each way.
        StopGlow();
        platform::Color start = glow->color();
        platform::Color end(start.r, start.g, start.b, 0.0f);
        platform::Image* target = glow;
        // The getter and setter hold a bare pointer, so the link to the image's life token ties
        // the endless tween to the image's lifetime.
        _glowTween = platform::Tween::To<platform::Color>([target] { return target->color(); },
                                                          [target](platform::Color c) { target->SetColor(c); }, end,
                                                          GlowDuration)
                         .SetTarget(glow)
                         .SetLink(glow->LifeToken())
                         .SetLoops(-1, platform::LoopType::Yoyo);
    }
}

void IDFAAuthorizationOverlay::AllowClicked() {
    StopGlow();
    SetButtonsInteractable(false);
    ReportDecision("Allow");
    const bool atStart = _params && _params->OpenedAtStart;
    const bool initial = _params && _params->IsInitial;
    if (_tracking) _tracking->RequestAuthorization(atStart, initial);
}

void IDFAAuthorizationOverlay::LaterClicked() {
    SetButtonsInteractable(false);
    ReportDecision("Later");
    CloseOverlay();
    if (_tracking) _tracking->ExecuteCallback();
}

void IDFAAuthorizationOverlay::Close() {
    // Cut first, so that a status change arriving during the close cannot call Close a second
    // time.
    _statusChanged.Disconnect();
    OverlayView::Close();
    _laterClick.Disconnect();
    _allowClick.Disconnect();
    StopGlow();
}

void IDFAAuthorizationOverlay::SetButtonsInteractable(bool on) {
    if (platform::Button* later = _laterButton.Get()) later->SetInteractable(on);
    if (platform::Button* allow = _allowButton.Get()) allow->SetInteractable(on);
}

void IDFAAuthorizationOverlay::StopGlow() {
    if (_glowTween.IsActive()) _glowTween.Kill();
    _glowTween = platform::Tween();
    if (platform::Image* glow = _glowImage.Get())
        glow->SetColor(platform::Color(_initialGlowColor.r, _initialGlowColor.g, _initialGlowColor.b, 1.0f));
}

void IDFAAuthorizationOverlay::ReportDecision(const std::string& result) {
    const bool atStart = _params && _params->OpenedAtStart;
    const bool initial = _params && _params->IsInitial;
    platform::Ref<IDFAAuthorizationOverlay> self(this);
    // Runs once the backend is initialized, perhaps after the overlay is closed or reopened, so
    // the flags are copied now. The show count is read only when the report runs and includes
    // opens made in between.
    ZephyrGM::ZepGm::DoAfterInitialized([self, result, atStart, initial] {
        const int count = _totalShowCount();
        const ZephyrGM::ZepGmConfig* config = ZephyrGM::ZepGm::Config();
        const int32_t abTestId = config ? config->AbTestId : 0;
        const int32_t abTestGroup = config ? config->AbTestGroup : 0;
        // Only the log line needs the overlay; the event is raised even when the view is gone.
        if (self)
            self->Log.Debug("ATTCustomOverlay event Reported!\nAbTestId: " + std::to_string(abTestId) +
                            "\nAbTestGroup: " + std::to_string(abTestGroup) + "\nResult: " + result +
                            "\nAtStart: " + TrueFalse(atStart) + "\nIsInitial: " + TrueFalse(initial) +
                            "\nShowCount: " + std::to_string(count));
        NavigationAnalytics::Report().Raise("ATTCustomOverlay", {{"AbTestId", abTestId},
                                                                 {"AbTestGroup", abTestGroup},
                                                                 {"Result", result},
                                                                 {"AtStart", std::string(TrueFalse(atStart))},
                                                                 {"IsInitial", std::string(TrueFalse(initial))},
                                                                 {"Count", count}});
    });
}

}  // namespace ZephyrNavigation
