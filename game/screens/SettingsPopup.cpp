/*
 * Builds the pause card, registers it with the popup manager and opens it on request. The sound
 * setting lives in PlayerData, and the card keeps no copy: each refresh reads it back, and a
 * toggle stores it, redraws the button and then tells the listeners. BuildSettingsPopup registers
 * the card under the same id that OpenSettingsPopup looks up.
 */
#include "game/screens/SettingsPopup.h"

#include "game/data/PlayerData.h"
#include "game/loop/GameContentTypes.h"
#include "kit/navigation/CommonScreens.h"
#include "kit/navigation/Nav.h"
#include "kit/navigation/PopupManager.h"
#include "platform/scene/GameObject.h"

namespace Game::Scripts::UI {

namespace {
using Palette = ZephyrNavigation::CommonScreensPalette;

bool SoundOn() { return Models::PlayerData::Instance().SoundOrDefault(); }
}  // namespace

// Reads the button refs once, so they must be set before this runs; a null button gets no handler.
// The sound handler holds a Ref and does nothing once the popup is gone.
void SettingsPopup::OnCreate() {
    platform::Ref<SettingsPopup> self = this;
    if (auto* resume = _resumeButton.Get())
        _resumeClick = resume->onClick.Subscribe([] {
            if (auto* popups = ZephyrNavigation::Nav::Popup()) popups->Close();
        });
    if (auto* sound = _soundButton.Get())
        _soundClick = sound->onClick.Subscribe([self] {
            if (auto* popup = self.Get()) popup->ToggleSound();
        });
}

// Refreshes first, because the button is built as "SOUND: ON" whatever the stored setting is.
void SettingsPopup::Open(std::shared_ptr<ZephyrNavigation::PopupParams> params) {
    ShowSoundState();
    PopupView::Open(std::move(params));
}

void SettingsPopup::ToggleSound() {
    const bool on = !SoundOn();
    // Stored before the redraw, since ShowSoundState reads PlayerData again, and before the event,
    // so listeners find the new value there.
    Models::PlayerData::Instance().SetSound(on);
    ShowSoundState();
    SoundSwitched.Raise(on);
}

void SettingsPopup::ShowSoundState() {
    const bool on = SoundOn();
    if (auto* label = _soundLabel.Get()) label->SetText(on ? "SOUND: ON" : "SOUND: OFF");
    if (auto* face = _soundFace.Get()) face->SetColor(on ? Palette::Primary : Palette::Secondary);
    if (auto* label = _soundLabel.Get()) label->SetColor(on ? Palette::ButtonText : Palette::Body);
}

bool OpenSettingsPopup() {
    ZephyrNavigation::PopupManager* popups = ZephyrNavigation::Nav::Popup();
    if (!popups || popups->ActiveView() || !popups->Definitions().ContainsKey(GameContentTypes::SettingsPopup))
        return false;
    return popups->Open(GameContentTypes::SettingsPopup) != nullptr;
}

SettingsPopup& BuildSettingsPopup(platform::Transform& popupRoot, ZephyrNavigation::PopupManager& popups) {
    using namespace ZephyrNavigation::CommonWidgets;
    platform::GameObject& go = Stretched(GameContentTypes::SettingsPopup, popupRoot);
    go.SetActive(false);
    const float closed = ZephyrNavigation::PopupView::ClosedScale;
    go.transform().SetLocalScale(platform::Vector3(closed, closed, closed));
    const platform::Vector2 size(820, 700);
    platform::GameObject& card = Card(go.transform(), "Paused", size);
    auto& sound = Button(card.transform(), "SoundButton", "SOUND: ON", Palette::Primary, Palette::ButtonText,
                         platform::Vector2(0, 20), platform::Vector2(560, 140));
    auto& resume = Button(card.transform(), "ResumeButton", "RESUME", Palette::Accent, Palette::Title,
                          platform::Vector2(0, -200), platform::Vector2(560, 140));
    // Placed from the card size: 820 by 700 gives (410 - 60, 350 - 70) = (350, 280), so the button
    // follows the corner when the size changes.
    auto& close = Button(card.transform(), "CloseButton", "X", Palette::Close, Palette::ButtonText,
                         platform::Vector2(size.x * 0.5f - 60.0f, size.y * 0.5f - 70.0f), platform::Vector2(90, 90));
    auto& popup = go.AddComponent<SettingsPopup>();
    popup.ContentType = GameContentTypes::SettingsPopup;
    popup._resumeButton = &resume;
    popup._soundButton = &sound;
    // Relies on Button giving its object a child named "Label" that holds the Text.
    popup._soundLabel = sound.gameObject().transform().Find("Label")->gameObject().GetComponent<platform::Text>();
    popup._soundFace = sound.gameObject().GetComponent<platform::Image>();
    popup.CloseButton = &close;
    // ContentType must be set by now, as it is the key of the definition.
    popups.AddDefinition(popup.ContentType, platform::Ref<ZephyrNavigation::ContentBase>(&popup));
    return popup;
}

}  // namespace Game::Scripts::UI
