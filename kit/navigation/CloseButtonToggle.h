#pragma once

#include <functional>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"

namespace ZephyrNavigation {

// Shows or hides a view's close button together with its decorations. While shown, the button
// holds one click subscription that calls `onClick`; hiding drops it.
inline void ToggleCloseButton(platform::Button* button,
                              const std::vector<platform::Ref<platform::GameObject>>& elements,
                              platform::ScopedConnection& click, bool visible, std::function<void()> onClick) {
    if (!button) return;
    for (auto& element : elements)
        if (platform::GameObject* go = element.Get()) go->SetActive(visible);
    button->gameObject().SetActive(visible);
    if (!visible) {
        click.Disconnect();
        return;
    }
    if (click.IsConnected()) return;
    click = button->onClick.Subscribe(std::move(onClick));
}

}  // namespace ZephyrNavigation
