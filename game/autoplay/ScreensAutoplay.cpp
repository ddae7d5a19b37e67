/*
 * Finds a screen component in the current scene, takes one of its buttons and returns the button's
 * centre only when a press at that point would land on it. The public queries share the same two
 * steps, a scene lookup and then a hit test. They keep nothing between calls, so an answer
 * describes only the moment it was asked for.
 */
#include "game/autoplay/ScreensAutoplay.h"

#include "game/screens/GameOverPanel.h"
#include "game/screens/PaintingElement.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace game::autoplay {

namespace {

// The button's centre, when a press there reaches it: it takes clicks and is the top-most
// target under its centre (nothing covers it).
std::optional<platform::Vector2> Pressable(platform::Button* button) {
    if (!button || !button->IsInteractable() || !button->gameObject().ActiveInHierarchy()) return std::nullopt;
    platform::Graphic* face = button->targetGraphic();
    auto& rect = face ? face->rectTransform() : platform::RectTransform::Of(button->gameObject());
    platform::Rect r = rect.ScreenRect();
    if (r.width <= 0 || r.height <= 0) return std::nullopt;  // still popping open
    // A face at x 100, y 40 that is 60 wide and 20 high gives the point (130, 50).
    platform::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    // The raycast can return a child of the button, such as its face, so the hit's ancestors are
    // climbed until the button's own object turns up. A hit in another branch runs out of parents
    // and gives none.
    platform::GameObject* hit = platform::EventSystem::Raycast(centre);
    for (platform::GameObject* go = hit; go;
         go = go->transform().Parent() ? &go->transform().Parent()->gameObject() : nullptr)
        if (go == &button->gameObject()) return centre;
    return std::nullopt;
}

template <typename T>
T* Find() {
    platform::Engine* engine = platform::Engine::Current();
    return engine ? engine->scene().FindFirst<T>() : nullptr;
}

}  // namespace

std::optional<platform::Vector2> ScreensAutoplay::RunButtonCentre() {
    auto* painting = Find<Game::Scripts::UI::PaintingElement>();
    return painting ? Pressable(painting->_runButton.Get()) : std::nullopt;
}

std::optional<platform::Vector2> ScreensAutoplay::DoneButtonCentre() {
    auto* painting = Find<Game::Scripts::UI::PaintingElement>();
    return painting ? Pressable(painting->_doneButton.Get()) : std::nullopt;
}

std::optional<platform::Vector2> ScreensAutoplay::ClaimButtonCentre() {
    auto* panel = Find<Game::ZephyrTemplates::UI::GameOverPanel>();
    return panel ? Pressable(panel->ClaimButton()) : std::nullopt;
}

std::optional<platform::Vector2> ScreensAutoplay::RejectButtonCentre() {
    auto* panel = Find<Game::ZephyrTemplates::UI::GameOverPanel>();
    return panel ? Pressable(panel->_rejectButton.Get()) : std::nullopt;
}

}  // namespace game::autoplay
