/*
 * Keeps one panel active at a time and swaps panels by closing the old one before opening the new.
 * Open refuses while a panel is active, so ChangePanel hands the open to CloseAndDo instead of
 * calling it directly. The closing panel is remembered as the previous one before the base class
 * handles the close.
 */
#include "kit/navigation/PanelManager.h"

#include <stdexcept>

#include "kit/runtime/InvalidCastError.h"

namespace ZephyrNavigation {

PanelView* PanelManager::ActivePanelView() const {
    ContentBase* view = ActiveView();
    if (!view) return nullptr;
    auto* panel = dynamic_cast<PanelView*>(view);
    if (!panel) throw ZephyrUtils::InvalidCastError("The active view " + view->ContentType + " is not a PanelView");
    return panel;
}

ContentBase* PanelManager::Open(const std::string& contentType) {
    return Open(std::make_shared<PanelParams>(contentType));
}

ContentBase* PanelManager::Open(const std::shared_ptr<PanelParams>& params) {
    if (ContentBase* active = ActiveView()) {
        Log.Error(active->ContentType + " is ALREADY opened. Close it or use ChangePanel");
        return nullptr;
    }
    Log.Debug("Opening Panel: " + (params ? params->ContentType() : std::string()));
    if (!Initialize(params)) return nullptr;
    PanelView* panel = ActivePanelView();
    panel->OpenPanel(params);
    return panel;
}

void PanelManager::ChangePanel(const std::string& contentType) {
    ChangePanel(std::make_shared<PanelParams>(contentType));
}

void PanelManager::ChangePanel(const std::shared_ptr<PanelParams>& params) {
    const std::string contentType = params ? params->ContentType() : std::string();
    // Asking for the panel already shown does nothing; new parameters for it are dropped.
    if (ContentBase* active = ActiveView(); active && active->ContentType == contentType) return;
    Log.Debug("Changing Panel To: " + contentType);
    // The open may run after this call returns, so the reference guards against a manager
    // destroyed meanwhile.
    platform::Ref<PanelManager> self(this);
    CloseAndDo([self, params] {
        if (self) self->Open(params);
    });
}

PanelView* PanelManager::GetPanelView(const std::string& contentType) {
    auto* view = Definitions().Find(contentType);
    if (!view) throw std::invalid_argument("Content type " + contentType + " is not defined as a panel!");
    // A missing view or one of another kind gives null; for another kind ActivePanelView throws
    // instead.
    return dynamic_cast<PanelView*>(view->Get());
}

void PanelManager::Close() {
    ContentManagerBase::Close();
    PanelView* panel = ActivePanelView();
    if (!panel) return;
    Log.Debug("Closing Panel: " + panel->ContentType);
    panel->Close();
    // Reports the close for panels whose Close does not; a panel that reports in its own Close
    // must ignore this second call, as LoadingPanel does.
    panel->OnClosed();
}

void PanelManager::ContentClosed(bool isSuccess) {
    if (ContentBase* view = ActiveView()) {
        if (auto* panel = dynamic_cast<PanelView*>(view)) {
            _previousPanelView = panel;
            Log.Debug("Panel Closed: " + panel->ContentType);
        }
    }
    ContentManagerBase::ContentClosed(isSuccess);
}

}  // namespace ZephyrNavigation
