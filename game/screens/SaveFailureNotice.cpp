/*
 * Mirrors the stats store's save state in a banner. The builder makes a canvas with the banner
 * below it and puts the component on the canvas, so hiding the banner leaves the listener's own
 * object active. Later changes arrive through SaveFailingChanged and go through Show.
 */
#include "game/screens/SaveFailureNotice.h"

#include "game/trace/Trace.h"
#include "kit/stats/PlayerStats.h"
#include "platform/scene/Layers.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Game::ZephyrTemplates::UI {

using Plugins::KorStats::PlayerStats;

bool SaveFailureNotice::IsShown() const { return _banner && _banner->ActiveSelf(); }

void SaveFailureNotice::OnCreate() {
    platform::Ref<SaveFailureNotice> self = this;
    _failingConnection = PlayerStats::SaveFailingChanged.Subscribe([self](bool failing) {
        if (auto* notice = self.Get()) notice->Show(failing);
    });
    if (_banner) _banner->SetActive(PlayerStats::IsSaveFailing());
}

void SaveFailureNotice::OnDestroyed() { _failingConnection.Disconnect(); }

void SaveFailureNotice::Show(bool shown) {
    // An unchanged state returns here, so the trace gets a line for real changes only.
    if (!_banner || _banner->ActiveSelf() == shown) return;
    _banner->SetActive(shown);
    game::Trace::Write("SaveNotice", {{"shown", shown}, {"text", Message}});
}

SaveFailureNotice& BuildSaveFailureNotice() {
    using platform::GameObject;
    GameObject& canvas = GameObject::Create("SaveNoticeCanvas");
    canvas.SetLayer(platform::Layers::NameToLayer("UI"));
    canvas.AddComponent<platform::Canvas>().SetSortingOrder(1100);
    platform::RectTransform::Of(canvas);

    GameObject& banner = GameObject::Create("SaveNotice", &canvas.transform());
    banner.SetLayer(canvas.Layer());
    auto& rect = platform::RectTransform::Of(banner);
    // Anchored along the whole top edge, so the width delta of -80 leaves 40 free at each side;
    // the banner spans 200 to 310 below the top.
    rect.SetAnchors({0, 1}, {1, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetAnchoredPosition({0, -200});  // below the HUD's level and coin bar
    rect.SetSizeDelta({-80, 110});
    auto& background = banner.AddComponent<platform::Image>();
    background.SetColor(platform::Color{0.72f, 0.16f, 0.16f, 0.92f});
    // Touches on the banner go through to the screen beneath.
    background.SetRaycastTarget(false);

    GameObject& label = GameObject::Create("Text", &banner.transform());
    label.SetLayer(canvas.Layer());
    platform::RectTransform::Of(label).Stretch();
    auto& text = label.AddComponent<platform::Text>();
    text.SetText(SaveFailureNotice::Message);
    text.SetFontSize(52);
    text.SetBold(true);
    text.SetAlignment(platform::TextAnchor::MiddleCenter);
    text.SetRaycastTarget(false);

    auto& notice = canvas.AddComponent<SaveFailureNotice>();
    notice._banner = &banner;
    // _banner is set after AddComponent, so the starting state is applied here too and does not
    // depend on what OnCreate could reach.
    banner.SetActive(PlayerStats::IsSaveFailing());
    return notice;
}

}  // namespace Game::ZephyrTemplates::UI
