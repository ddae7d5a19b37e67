#pragma once

#include "kit/navigation/KorNavigation.h"
#include "kit/navigation/PanelManager.h"
#include "kit/runtime/DateTimeExtensions.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/scene/Engine.h"

namespace ZephyrNavigation {

// Static access to the scene's navigation managers: the cached manager, or a fresh search of
// the scene when none is cached or it was destroyed (null when the scene has none).
// Popup() and Overlay() resolve at the call site, which includes the manager's header.
void HandleEscapeButton();  // EscapeButton.cpp

class Nav : public KorNavigation {
public:
    // The platform's back button (Escape on desktop).
    static void HandleEscapeButton() { ZephyrNavigation::HandleEscapeButton(); }
    template <typename M = ZephyrNavigation::PanelManager>
    static M* Panel() {
        return Resolve<M>(_panel);
    }
    template <typename M = ZephyrNavigation::PopupManager>
    static M* Popup() {
        return Resolve<M>(_popup);
    }
    template <typename M = ZephyrNavigation::OverlayManager>
    static M* Overlay() {
        return Resolve<M>(_overlay);
    }

    static inline platform::Ref<ZephyrNavigation::PanelManager> _panel;
    static inline platform::Ref<ZephyrNavigation::PopupManager> _popup;
    static inline platform::Ref<ZephyrNavigation::OverlayManager> _overlay;
    // When a quit was last asked for (UTC); used by the overlays.
    static inline ZephyrUtils::DateTime _lastQuitRequested = ZephyrUtils::DateTimeExtensions::MinValue;
    static inline platform::ResetEntry _reset{[] {
        _panel.Reset();
        _popup.Reset();
        _overlay.Reset();
        _lastQuitRequested = ZephyrUtils::DateTimeExtensions::MinValue;
    }};

private:
    template <typename M>
    static M* Resolve(platform::Ref<M>& cache) {
        if (M* cached = cache.Get()) return cached;
        platform::Engine* engine = platform::Engine::Current();
        M* found = engine ? engine->scene().template FindFirst<M>() : nullptr;
        cache = found;
        return found;
    }
};

}  // namespace ZephyrNavigation
