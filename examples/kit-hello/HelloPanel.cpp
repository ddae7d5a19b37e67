/*
 * Builds the example's main panel from the kit's common widgets and fills in the launch count each
 * time it opens. Build creates the objects once and leaves them inactive; Open later writes the
 * text through the label reference that Build stored.
 */
#include "examples/kit-hello/HelloPanel.h"

#include "examples/kit-hello/HelloPopup.h"
#include "examples/kit-hello/LaunchCounter.h"
#include "kit/navigation/CommonScreens.h"
#include "kit/navigation/Nav.h"
#include "kit/navigation/PopupManager.h"

namespace kithello {

using namespace ZephyrNavigation::CommonWidgets;
using Palette = ZephyrNavigation::CommonScreensPalette;
using platform::Vector2;

HelloPanel& HelloPanel::Build(platform::Transform& root) {
    platform::GameObject& go = Stretched(ContentTypeName, root);
    AddImage(go, Palette::LoadingBackground);
    Label(go.transform(), "Title", "kit-hello", 110, Palette::Primary, Vector2(0, 360), Vector2(1000, 180))
        .SetBold(true);
    platform::Text& launches =
        Label(go.transform(), "Launches", "", 60, Palette::Secondary, Vector2(0, 120), Vector2(1000, 100));
    auto& button = Button(go.transform(), "ShowPopup", "Show the popup", Palette::Primary, Palette::ButtonText,
                          Vector2(0, -200), Vector2(640, 140));
    // The popup goes to the back of the line: it opens once any popup in front of it closed.
    button.onClick.Subscribe([] {
        // The popup manager is looked up at click time and may be null, in which case the click
        // does nothing.
        if (auto* popups = ZephyrNavigation::Nav::Popup())
            popups->Register(HelloPopup::ContentTypeName, ZephyrNavigation::NavigationType::Queue);
    });
    auto& panel = go.AddComponent<HelloPanel>();
    panel.ContentType = ContentTypeName;
    panel._launches = &launches;
    go.SetActive(false);
    return panel;
}

// The label starts empty and gets its text before the base class opens the panel. OnOpened is
// called directly because no animation is there to report the end of opening.
void HelloPanel::Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) {
    if (auto* label = _launches.Get()) label->SetText("Launches: " + std::to_string(LaunchCounter::Count()));
    PanelView::Open(std::move(params));
    OnOpened();
}

}  // namespace kithello
