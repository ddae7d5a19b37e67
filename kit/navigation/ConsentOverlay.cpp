/*
 * Turns a tap position into the link under it and opens that URL; a tap beside the links does
 * nothing.
 */
#include "kit/navigation/ConsentOverlay.h"

#include "platform/app/Application.h"

namespace ZephyrNavigation {

void ConsentOverlay::OnUiPointerClick(const platform::PointerEventData& data) {
    platform::Text* text = _linkText.Get();
    if (!text) return;
    if (std::optional<std::string> link = text->GetLinkAt(data.position)) platform::Application::OpenURL(*link);
}

}  // namespace ZephyrNavigation
