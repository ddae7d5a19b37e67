/*
 * Collects the painting results for the runner and plays them back as a timed sequence of reveals.
 * SetPaintedTexture files each result as an earned part or a default one, and ResultsComplete
 * marks the set as finished. The phase change and the results can arrive in either order, so two
 * flags make the later of them start the reveal. StartReveal then schedules one Reveal per
 * recorded body part and, after the last, the end of the preparing phase. ResetSkinPartDataList
 * has to run before a new set is recorded, because recording only appends.
 */
#include "game/painting/PaintedTextureBehaviour.h"

#include <algorithm>

#include "game/characters/RaceLevel.h"
#include "game/core/GamePhaseType.h"
#include "game/loop/InGameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/CharacterSkinBehaviour.h"
#include "game/painting/PaintableElement.h"
#include "game/trace/Trace.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/scene/GameObject.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

using ::Game::Scripts::Data::SkinPartDataPtr;
using ZephyrCoroutine::CoroutineController;

platform::ParticleSettings PaintedTextureBehaviour::SmokePuff() {
    platform::ParticleSettings s = platform::ParticlePresets::Smoke();
    s.looping = false;
    s.duration = 0.6f;
    // With no continuous emission, the burst is the only source of particles.
    s.rateOverTime = 0;
    s.bursts = {platform::ParticleBurst{0, 26, 1, 0.1f}};
    s.startSpeed = {1.0f, 2.0f};
    s.shape = platform::ParticleShape::Sphere;
    s.startLifetime = {0.5f, 0.9f};
    s.startSize = {0.25f, 0.5f};
    s.endSizeMultiplier = 1.8f;
    // A bright, festive poof rather than grey smoke: the part arrives, nothing burns.
    s.palette = {{1, 1, 1, 0.9f}, {1, 0.9f, 0.45f, 0.9f}, {0.6f, 0.85f, 1, 0.9f}, {1, 0.65f, 0.8f, 0.9f}};
    s.useUnscaledTime = true;
    return s;
}

void PaintedTextureBehaviour::OnCreate() {
    if (!_smokeParticleTemplate) _smokeParticleTemplate = SmokePuff();
    // The head's texture is read at creation, before a painting can replace it, and later serves
    // as the blank look of every body part. Without a head renderer it stays null.
    if (auto* head = _paintedTextureDictionary.Find(BodyPartType::Head))
        if (auto* renderer = head->Get()) _defaultTexture = renderer->material().mainTexture;
    _phaseConnection =
        VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([this](GamePhaseType p) { OnGamePhaseChanged(p); });
}

void PaintedTextureBehaviour::OnGamePhaseChanged(GamePhaseType phase) {
    if (phase == GamePhaseType::Painting) {
        // Clearing both flags keeps a reveal left waiting from an earlier round from starting
        // during painting.
        _resultsDelivered = false;
        _revealPending = false;
        for (BodyPartType part : BodyParts) {
            platform::MeshRenderer* renderer = _paintedTextureDictionary.At(part).Get();
            if (!renderer) continue;
            renderer->material().mainTexture = _defaultTexture;
            // Reveal switches this object off, so each new painting phase has to switch it on
            // again.
            renderer->gameObject().SetActive(true);
        }
    } else if (phase == GamePhaseType::PreparingToRun) {
        // The painting controller delivers the results on the same phase change; when it has not
        // run yet, wait for it (or for the next frame, when there is no controller at all).
        if (_resultsDelivered)
            StartReveal();
        else
            _revealPending = true;
    }
}

// Fallback for a phase change that no ResultsComplete follows: the reveal starts on the next frame
// with whatever has been recorded, possibly nothing.
void PaintedTextureBehaviour::OnFrame() {
    if (_revealPending) StartReveal();
}

void PaintedTextureBehaviour::ResetSkinPartDataList() {
    _skinPartData.clear();
    _defaultSkinParts.clear();
    _resultsDelivered = false;
    if (auto* skin = _characterSkinBehaviour.Get()) skin->ResetBodyParts();
}

// The result is recorded even for a locked canvas; only the texture swap depends on the lock. A
// null part means nothing was matched, and the body part then goes to the default list.
void PaintedTextureBehaviour::SetPaintedTexture(PaintableElement* element, SkinPartDataPtr data) {
    if (!element) return;
    if (element->IsUnlocked()) {
        if (std::shared_ptr<platform::Texture2D> painted = element->GetPaintedTexture())
            if (auto* renderer = _paintedTextureDictionary.At(element->GetBodyPartType()).Get())
                renderer->material().mainTexture = std::move(painted);
    }
    if (data)
        _skinPartData.push_back(std::move(data));
    else
        _defaultSkinParts.push_back(element->GetBodyPartType());
}

void PaintedTextureBehaviour::ResultsComplete() {
    _resultsDelivered = true;
    if (_revealPending) StartReveal();
}

// Clearing the pending flag first stops OnFrame or a late ResultsComplete from scheduling the same
// sequence twice.
void PaintedTextureBehaviour::StartReveal() {
    _revealPending = false;
    _resultsDelivered = true;
    platform::Ref<PaintedTextureBehaviour> self = this;
    int slot = 0;
    for (BodyPartType part : BodyParts) {
        SkinPartDataPtr data;
        for (const auto& d : _skinPartData)
            if (d && d->PartType == part) {
                data = d;
                break;
            }
        const bool isDefault =
            std::find(_defaultSkinParts.begin(), _defaultSkinParts.end(), part) != _defaultSkinParts.end();
        // A body part without a recorded result takes no slot, so the remaining reveals follow
        // each other without a gap.
        if (!data && !isDefault) continue;
        CoroutineController::DoAfterGivenTime(
            static_cast<float>(slot + 1) * RevealInterval,
            [self, part, data] {
                if (auto* me = self.Get()) me->Reveal(part, data);
            },
            std::nullopt, false, true);
        ++slot;
    }
    // The level that asked for the reveal is the one whose preparing phase ends.
    platform::Ref<VyxLevelBehaviour> level = RaceLevel::CurrentAs<VyxLevelBehaviour>();
    // By now slot holds the number of reveals. With two, they come at 1 s and 2 s and the phase
    // completes at 2 + 3 = 5 s; with none, it completes at 3 s.
    CoroutineController::DoAfterGivenTime(
        static_cast<float>(slot) * RevealInterval + CountdownDelayAfterLastReveal,
        [level] {
            if (VyxLevelBehaviour* current = level.Get()) current->CompleteGamePhase(GamePhaseType::PreparingToRun);
        },
        std::nullopt, false, true);
}

// Replaces the painting on one body part with its final look. Without a renderer for the part, the
// smoke and the event use the runner's own position.
void PaintedTextureBehaviour::Reveal(BodyPartType bodyPart, const SkinPartDataPtr& data) {
    platform::MeshRenderer* renderer = _paintedTextureDictionary.At(bodyPart).Get();
    const platform::Vector3 position = renderer ? renderer->transform().Position() : transform().Position();
    if (auto* skin = _characterSkinBehaviour.Get()) {
        if (data)
            skin->ShowBodyPart(data);
        else
            skin->ToggleDefaultBodyPart(bodyPart, true);
    }
    if (renderer) renderer->gameObject().SetActive(false);

    auto& smoke = platform::GameObject::Create("Smoke");
    smoke.transform().SetPosition(position);
    // Dereferencing the template relies on OnCreate having filled it when the scene left it unset.
    smoke.AddComponent<platform::ParticleSystem>(*_smokeParticleTemplate).Play();
    platform::GameObject::Destroy(&smoke, SmokeLifetime);

    game::Trace::Write("SkinRevealed", {{"bodyPart", std::string(BodyPartName(bodyPart))},
                                        {"skinPart", data ? data->Name : std::string("default")}});
    Revealed.Raise(bodyPart, data, position);
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
