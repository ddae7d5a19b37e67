#pragma once

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace ZephyrNavigation {
class PanelManager;
}

namespace game {

// Writes the engine's and the kit's events to the trace: "TimeScale" on every change of the
// time scale, "BackendStatus" on every backend status change, "PanelOpened" / "PanelClosed"
// for the panel manager. Lives on a scene object; its subscriptions end with it.
class TraceBindings : public platform::Component {
public:
    void Bind(ZephyrNavigation::PanelManager* panels);
    std::string TypeName() const override { return "TraceBindings"; }

private:
    platform::ScopedConnection _timeScale;
    platform::ScopedConnection _backendStatus;
    platform::ScopedConnection _panelOpening;
    platform::ScopedConnection _panelClosed;
    platform::ScopedConnection _popupOpened;
    platform::ScopedConnection _popupClosed;
    platform::ScopedConnection _overlayOpened;
    platform::ScopedConnection _overlayClosed;
};

}  // namespace game
