/*
 * Panel views that report themselves open inside the Open call: the base Open runs first, then
 * OnOpened, with no animation in between.
 */
#include "game/scene/PlaceholderPanels.h"

#include <cmath>

#include "game/loop/GameOverPanelParams.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"

namespace game {

void LoadingPanelView::Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) {
    PanelView::Open(std::move(params));
    _openedAt = platform::Time::unscaledTime();
    OnOpened();
}

void LoadingPanelView::OnFrame() {
    // An endless sweep: the start-up wait has no known length.
    if (platform::Image* fill = _progressFill.Get()) {
        double t = platform::Time::unscaledTime() - _openedAt;
        // One sweep takes 1.5 s; 2.25 s after opening, 1.5 modulo 1.0 gives a half-full bar.
        fill->SetFillAmount(static_cast<float>(std::fmod(t / 1.5, 1.0)));
    }
}

void PlainPanelView::Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) {
    PanelView::Open(std::move(params));
    OnOpened();
}

void PlainGameOverPanelView::Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) {
    // Passed as a copy, not moved, because the request is read again below.
    PanelView::Open(params);
    OnOpened();
    if (auto* request = dynamic_cast<Game::Scripts::GameOverPanelParams*>(params.get()))
        if (auto completed = request->OnCompleted) completed();
}

}  // namespace game
