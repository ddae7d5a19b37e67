#pragma once

namespace platform {

// Registers the prefab factories of the UI components: "RectTransform", "Canvas",
// "CanvasGroup", "Image", "RawImage", "Text", "Button".
void RegisterUiComponents();

}  // namespace platform
