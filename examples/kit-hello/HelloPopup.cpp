/*
 * Builds the welcome card once, inactive and at its closed scale, and rewrites its text at each
 * opening. Build hands the close button to the popup base class and keeps a reference to the body
 * label for Open.
 */
#include "examples/kit-hello/HelloPopup.h"

#include "examples/kit-hello/LaunchCounter.h"
#include "kit/backend/ZepGm.h"
#include "kit/navigation/CommonScreens.h"

namespace kithello {

using namespace ZephyrNavigation::CommonWidgets;
using Palette = ZephyrNavigation::CommonScreensPalette;
using platform::Vector2;

HelloPopup& HelloPopup::Build(platform::Transform& root) {
    platform::GameObject& go = Stretched(ContentTypeName, root);
    // Popups grow from a small scale when they open.
    const float s = PopupView::ClosedScale;
    go.transform().SetLocalScale(platform::Vector3(s, s, s));
    const Vector2 size(860, 640);
    platform::GameObject& card = Card(go.transform(), "Hello", size);
    platform::Text& body = Label(card.transform(), "Body", "", 48, Palette::Body, Vector2(0, -20), Vector2(760, 260));
    // Offsets from half the card size keep the button in the top right corner: 430 - 60 = 370 and
    // 320 - 70 = 250.
    auto& close = Button(card.transform(), "CloseButton", "X", Palette::Close, Palette::ButtonText,
                         Vector2(size.x * 0.5f - 60.0f, size.y * 0.5f - 70.0f), Vector2(90, 90));
    auto& popup = go.AddComponent<HelloPopup>();
    popup.ContentType = ContentTypeName;
    popup.CloseButton = &close;
    popup._body = &body;
    go.SetActive(false);
    return popup;
}

void HelloPopup::Open(std::shared_ptr<ZephyrNavigation::PopupParams> params) {
    if (auto* body = _body.Get()) {
        // Read at each opening, so a card opened before the handshake shows "not yet" and a later
        // one the id; an open card isn't refreshed.
        std::string player = ZephyrGM::ZepGm::IsInitialized() ? std::to_string(ZephyrGM::ZepGm::PlayerId) : "not yet";
        body->SetText("Launch " + std::to_string(LaunchCounter::Count()) + ".\nBackend player id: " + player + ".");
    }
    PopupView::Open(std::move(params));
}

}  // namespace kithello
