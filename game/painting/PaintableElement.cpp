/*
 * Runs one canvas of the painting board: its lock display, silhouette, paint texture, idle pulse
 * and fades. Two static events drive it, the level's phase change and the selection of a canvas;
 * the remaining calls come from outside. OnCreate has to run first, because it finds the paint
 * texture and records the resting scale. Tweens are grouped by target, the transform for scaling
 * and the address of _fadeTarget for fading, so each group can be killed without the other.
 */
#include "game/painting/PaintableElement.h"

#include "game/core/GamePhaseType.h"
#include "game/data/PlayerData.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintableTriggerBehaviour.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/physics/QuadCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

using platform::MeshRenderer;
using platform::Tween;
using platform::TweenManager;

namespace {
// Does nothing when there is no tween manager, so OnDestroyed can call it in any case.
void KillTweens(const void* target) {
    if (TweenManager* tweens = TweenManager::Current()) tweens->Kill(target);
}

std::string UnlockText(int level) {
    // "Unlock at level {0}"
    return "Unlock at level " + std::to_string(level);
}
}  // namespace

// The unlock level itself is enough: a canvas with level 3 opens when the player reaches 3.
bool PaintableElement::IsUnlocked() const {
    return ::Game::Scripts::Models::PlayerData::Instance().PlayerLevel() >= _unlockLevel;
}

void PaintableElement::OnCreate() {
    // Per-instance materials, so fades touch this canvas only.
    for (auto* r : {_outlineMeshRenderer.Get(), _backgroundMeshRenderer.Get(), _silouetteMeshRenderer.Get(),
                    _paintingMeshRenderer.Get(), _lockedImage.Get()})
        if (r) r->material();
    if (auto* bg = _lockedBgImage.Get())
        if (auto* r = bg->GetComponent<MeshRenderer>()) r->material();
    if (auto* painting = _paintingMeshRenderer.Get())
        _paintableTexture = painting->gameObject().GetComponent<platform::PaintableTexture>();
    if (auto* text = _lockedText.Get()) text->SetText(UnlockText(_unlockLevel));
    // Must be read before the pulse starts, or a scale from mid-swing would become the one the
    // canvas settles back to.
    _initialScale = transform().LocalScale();

    // Loops without end between the resting scale and a slightly larger one, until the first
    // selection kills it.
    platform::DOScale(transform(), _initialScale.x + PulseScaleStep, PulseDuration)
        .SetLoops(-1, platform::LoopType::Yoyo);

    _phaseConnection =
        VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([this](GamePhaseType p) { OnGamePhaseChanged(p); });
    _selectedConnection = PaintableTriggerBehaviour::OnPaintableSelected.Subscribe(
        [this](PaintableElement* e) { OnPaintableSelected(e); });
}

void PaintableElement::OnDestroyed() { KillTweens(&_fadeTarget); }

void PaintableElement::OnGamePhaseChanged(GamePhaseType phase) {
    if (phase == GamePhaseType::Painting) {
        UpdateLockStatus();
        _isPainted = false;
    } else if (phase == GamePhaseType::Running) {
        // The entry is kept through PreparingToRun and CountDown and dropped only once the race is
        // running.
        _currentSkinPartData = nullptr;
    }
}

// The lock background and the silhouette with its backdrop are opposites: exactly one side is
// active. Called at each Painting phase, it makes levels gained since the last one take effect.
void PaintableElement::UpdateLockStatus() {
    const bool unlocked = IsUnlocked();
    if (auto* bg = _lockedBgImage.Get()) bg->SetActive(!unlocked);
    if (auto* r = _silouetteMeshRenderer.Get()) r->gameObject().SetActive(unlocked);
    if (auto* r = _backgroundMeshRenderer.Get()) r->gameObject().SetActive(unlocked);
}

void PaintableElement::OnPaintableSelected(PaintableElement*) {
    // Every canvas stops pulsing at the first selection and settles back; the pulse never restarts.
    KillTweens(&transform());
    // The pulse may be stopped at any size, so the canvas eases back to the recorded scale instead
    // of jumping.
    platform::DOScale(transform(), _initialScale, PulseDuration);
}

// Null data clears the current entry but leaves the silhouette's texture in place.
void PaintableElement::SetSilouetteTexture(const ::Game::Scripts::Data::SkinPartDataPtr& data) {
    _currentSkinPartData = data;
    if (data)
        if (auto* r = _silouetteMeshRenderer.Get()) r->material().mainTexture = data->PaintingTexture;
}

// Returns null when OnCreate found no paintable texture, so callers have to check.
std::shared_ptr<platform::Texture2D> PaintableElement::GetPaintedTexture() const {
    auto* texture = _paintableTexture.Get();
    return texture ? texture->GetReadableCopy(0) : nullptr;
}

platform::PaintableTexture* PaintableElement::PaintableTexture() const { return _paintableTexture.Get(); }

// CanPaint and the painting collider are switched as a pair; Deselected reverses both.
void PaintableElement::Selected() {
    CanPaint = true;
    if (auto* c = _paintingMeshCollider.Get()) c->SetEnabled(true);
}

void PaintableElement::Deselected() {
    CanPaint = false;
    if (auto* c = _paintingMeshCollider.Get()) c->SetEnabled(false);
}

// Paint and flag are reset together, so the canvas does not count as painted once its strokes are
// gone.
void PaintableElement::RefreshTexture() {
    if (auto* texture = _paintableTexture.Get()) texture->Clear();
    _isPainted = false;
}

void PaintableElement::FadeOut() { Fade(0.0f); }
void PaintableElement::FadeIn() { Fade(1.0f); }

// Earlier fades are killed first; otherwise a FadeIn called during a FadeOut would leave two
// tweens writing opposite alphas to the same materials.
void PaintableElement::Fade(float alpha) {
    KillTweens(&_fadeTarget);
    auto fadeRenderer = [&](MeshRenderer* r) {
        if (!r) return;
        // The tween's lambdas outlive this call, so they capture a Ref and test it on each use
        // rather than keeping the raw pointer. The link to the renderer's life token ties the
        // tween to it as well.
        platform::Ref<MeshRenderer> ref = r;
        Tween::To<float>([ref] { return ref ? ref->material().alpha() : 0.0f; },
                         [ref](float a) {
                             if (ref) ref->material().SetAlpha(a);
                         },
                         alpha, FadeDuration)
            .SetTarget(&_fadeTarget)
            .SetLink(r->LifeToken());
    };
    fadeRenderer(_outlineMeshRenderer.Get());
    fadeRenderer(_backgroundMeshRenderer.Get());
    fadeRenderer(_silouetteMeshRenderer.Get());
    fadeRenderer(_paintingMeshRenderer.Get());
    platform::GameObject* lockedBg = _lockedBgImage.Get();
    // The lock pieces fade only while the lock is showing; on an unlocked canvas UpdateLockStatus
    // has switched the background off.
    if (lockedBg && lockedBg->ActiveSelf()) {
        fadeRenderer(lockedBg->GetComponent<MeshRenderer>());
        fadeRenderer(_lockedImage.Get());
        if (auto* text = _lockedText.Get()) {
            platform::Ref<platform::TextLabel3D> ref = text;
            // The label has no material alpha to use here, so its colour is read, given the new
            // alpha and written back, which keeps red, green and blue unchanged.
            Tween::To<float>([ref] { return ref ? ref->color().a : 0.0f; },
                             [ref](float a) {
                                 if (!ref) return;
                                 platform::Color c = ref->color();
                                 c.a = a;
                                 ref->SetColor(c);
                             },
                             alpha, FadeDuration)
                .SetTarget(&_fadeTarget)
                .SetLink(text->LifeToken());
        }
    }
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
