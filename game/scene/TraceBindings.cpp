/*
 * Turns events of the time scale, the backend, panels, popups and overlays into trace records.
 * Bind makes all the subscriptions in one call, and each handler writes its record on the spot,
 * with one field holding the new value, the status name or the content type. The handlers capture
 * nothing of the component, so they need no check that it still lives.
 */
#include "game/scene/TraceBindings.h"

#include "kit/navigation/OverlayManager.h"
#include "kit/navigation/PopupManager.h"

#include <string>

#include "game/trace/Trace.h"
#include "kit/backend/ZepGm.h"
#include "kit/navigation/PanelManager.h"
#include "platform/time/Time.h"

namespace game {

namespace {
const char* StatusName(ZephyrGM::ZepGm::InitializationStatus status) {
    using S = ZephyrGM::ZepGm::InitializationStatus;
    switch (status) {
        case S::Failed:
            return "Failed";
        case S::NotStarted:
            return "NotStarted";
        case S::Initializing:
            return "Initializing";
        case S::RetryingToSolveConnectionProblems:
            return "RetryingToSolveConnectionProblems";
        case S::WaitingToConnectInternet:
            return "WaitingToConnectInternet";
        case S::Initialized:
            return "Initialized";
    }
    // Reached only by a value outside the cases above; the switch has no default.
    return "Unknown";
}
}  // namespace

void TraceBindings::Bind(ZephyrNavigation::PanelManager* panels) {
    _timeScale = platform::Time::TimeScaleChanged().Subscribe([](float value) {
        Trace::Write("TimeScale", {{"value", value}});
    });
    _backendStatus = ZephyrGM::ZepGm::StatusChanged().Subscribe([](ZephyrGM::ZepGm::InitializationStatus status) {
        Trace::Write("BackendStatus", {{"status", StatusName(status)}});
    });
    // A null panel manager leaves out just the two panel records; the rest is still bound.
    if (panels) {
        _panelOpening = panels->Opening.Subscribe([](const std::string& type) {
            Trace::Write("PanelOpened", {{"contentType", type}});
        });
        _panelClosed = panels->Closed.Subscribe([](const std::string& type) {
            Trace::Write("PanelClosed", {{"contentType", type}});
        });
    }
    using ZephyrNavigation::OverlayManager;
    using ZephyrNavigation::PopupManager;
    // The inner handler keeps the bare pointer to the event name, so pass string literals, which
    // outlive the subscriptions.
    auto write = [](const char* event) {
        return [event](const std::string& type) { Trace::Write(event, {{"contentType", type}}); };
    };
    _popupOpened = PopupManager::PopupOpened.Subscribe(write("PopupOpened"));
    _popupClosed = PopupManager::PopupClosed.Subscribe(write("PopupClosed"));
    _overlayOpened = OverlayManager::OverlayOpened.Subscribe(write("OverlayOpened"));
    _overlayClosed = OverlayManager::OverlayClosed.Subscribe(write("OverlayClosed"));
}

}  // namespace game
