/*
 * Turns each reveal on the watched runner into a pill that names the mini-games the part speeds
 * up. Watch connects the reveal event to Show, which fills the label, records the part's world
 * point in _anchors and starts the pop. _anchors doubles as the list of labels on screen: OnFrame
 * places just those parts again, and HideAll empties it. A change to a phase other than
 * PreparingToRun hides the labels.
 */
#include "game/screens/RevealLabelsElement.h"

#include <algorithm>

#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintedTextureBehaviour.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiTweens.h"

namespace Game::Scripts::UI {

using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::PaintedTextureBehaviour;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;
using ::Game::Scripts::Data::SkinPartDataPtr;

std::string RevealLabelsElement::LabelText(const std::vector<MiniGameType>& bonusTypes) {
    std::vector<MiniGameType> seen;
    std::string out;
    for (MiniGameType type : bonusTypes) {
        // Repeats are dropped and first-seen order is kept: Swim, Hit, Swim gives two entries, not
        // three.
        if (std::find(seen.begin(), seen.end(), type) != seen.end()) continue;
        seen.push_back(type);
        std::string name(CpiTemplate::Game::Scripts::Behaviours::MiniGameName(type));
        // toupper takes values in the unsigned char range; passing it a negative char would be
        // undefined behaviour.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        out += (out.empty() ? "+" : " +") + name;
    }
    return out;
}

platform::Vector2 RevealLabelsElement::LabelOffset(BodyPartType part, bool partLeftOfRunner) {
    const float side = partLeftOfRunner ? -1.0f : 1.0f;
    switch (part) {
        case BodyPartType::Head:
            return {0, 190};
        case BodyPartType::LeftHand:
        case BodyPartType::RightHand:
            return {side * 200, 40};
        case BodyPartType::LeftLeg:
        case BodyPartType::RightLeg:
            return {side * 200, -40};
        case BodyPartType::None:
            break;
    }
    return {};
}

void RevealLabelsElement::OnCreate() {
    platform::Ref<RevealLabelsElement> self = this;
    _phaseConnection = VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([self](GamePhaseType phase) {
        if (auto* e = self.Get()) e->OnPhaseChanged(phase);
    });
    HideAll();
}

void RevealLabelsElement::Watch(PaintedTextureBehaviour& reveal) {
    platform::Ref<RevealLabelsElement> self = this;
    _revealConnection =
        reveal.Revealed.Subscribe([self](BodyPartType part, const SkinPartDataPtr& data, platform::Vector3 at) {
            if (auto* e = self.Get()) e->Show(part, data, at);
        });
}

void RevealLabelsElement::OnDestroyed() {
    // The pop tween works on Root, so it must not outlive this element.
    for (auto& [part, label] : _labels)
        if (auto* root = label.Root.Get()) platform::Tweens::Kill(root);
}

void RevealLabelsElement::OnPhaseChanged(GamePhaseType phase) {
    if (phase != GamePhaseType::PreparingToRun) HideAll();
}

void RevealLabelsElement::HideAll() {
    // Cleared together with the labels, or OnFrame would go on placing hidden ones.
    _anchors.clear();
    for (auto& [part, label] : _labels)
        if (auto* root = label.Root.Get()) {
            platform::Tweens::Kill(root);
            root->gameObject().SetActive(false);
        }
}

void RevealLabelsElement::Show(BodyPartType part, const SkinPartDataPtr& data, platform::Vector3 worldPosition) {
    auto found = _labels.find(part);
    const std::string text = data ? LabelText(data->BonusTypes) : std::string();
    // A part with no label or no bonus leaves _anchors untouched, so OnFrame does not try to place
    // it.
    if (found == _labels.end() || text.empty()) return;
    RevealLabel& label = found->second;
    auto* root = label.Root.Get();
    if (!root) return;
    // The pill grows with the text: the icon at its left end, the text filling the rest.
    const float textWidth = 30.0f * static_cast<float>(text.size());
    root->SetSizeDelta({IconSpace + textWidth + 30, root->sizeDelta().y});
    if (auto* t = label.Text.Get()) {
        t->SetText(text);
        t->rectTransform().SetSizeDelta({textWidth, t->rectTransform().sizeDelta().y});
        t->rectTransform().SetAnchoredPosition({IconSpace * 0.5f, 2});
    }
    // The icon's parent is moved, not the icon: at a text width of 150 its centre goes to -90,
    // left of the text, which spans -20 to 130.
    if (auto* icon = label.Icon.Get())
        if (auto* back = icon->transform().Parent())
            platform::RectTransform::Of(back->gameObject()).SetAnchoredPosition({-textWidth * 0.5f - 15, 0});
    if (auto* icon = label.Icon.Get()) {
        auto sprite = _icons.find(data->BonusTypes.front());
        icon->SetSprite(sprite == _icons.end() ? nullptr : sprite->second);
    }
    // Set before Place, which reads the point back from _anchors.
    _anchors[part] = worldPosition;
    root->gameObject().SetActive(true);
    Place(part);
    // The same part may be revealed again while its first pop runs; that tween has to go before
    // the small starting scale is set.
    platform::Tweens::Kill(root);
    root->transform().SetLocalScale({0.2f, 0.2f, 1});
    platform::DOScale(*root, {1, 1, 1}, PopTime).SetEase(platform::Ease::OutBack).SetUpdate(true);
}

void RevealLabelsElement::OnFrame() {
    for (const auto& [part, at] : _anchors) Place(part);
}

void RevealLabelsElement::Place(BodyPartType part) {
    // The part is a key of _anchors, and Show checked those against _labels, so this lookup adds
    // no entry.
    auto* root = _labels[part].Root.Get();
    platform::Camera* camera = platform::Camera::main();
    auto* parent = root && root->transform().Parent()
                       ? root->transform().Parent()->gameObject().GetComponent<platform::RectTransform>()
                       : nullptr;
    if (!camera || !parent) return;
    // The preparing camera keeps the runner in the middle of the screen.
    const platform::Vector3 partScreen = camera->WorldToScreenPoint(_anchors[part]);
    const platform::Vector2 local = parent->ScreenToLocal(partScreen.xy());
    // Picks the side for hands and legs: a part left of the screen's middle gets an offset of
    // -200, otherwise +200.
    const bool leftOfRunner = partScreen.x < static_cast<float>(platform::Screen::width()) * 0.5f;
    platform::Vector2 at = local + LabelOffset(part, leftOfRunner);
    // Kept whole on the panel.
    const platform::Rect bounds = parent->rect();
    const platform::Vector2 half = root->sizeDelta() * 0.5f;
    // Half the pill plus a margin of 20: on a panel from -540 to 540 a pill 290 wide stays within
    // -375 to 375. std::clamp needs its low bound not above the high one, so the panel must be at
    // least 40 wider than the pill.
    at.x = std::clamp(at.x, bounds.xMin() + half.x + 20, bounds.xMax() - half.x - 20);
    at.y = std::clamp(at.y, bounds.yMin() + half.y + 20, bounds.yMax() - half.y - 20);
    root->SetAnchoredPosition(at);
}

}  // namespace Game::Scripts::UI
