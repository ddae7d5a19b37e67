/*
 * Shows and hides the objects that make up a runner's look. A skin part replaces the default
 * object of its body part, and ShowBodyPart and HideBodyPart keep the two in step through the part
 * type in the catalogue entry. The active state of the part objects is also the record of what is
 * worn, since GetMiniGameBonusValues reads it back. Bots are dressed anew at each Painting phase,
 * always starting from ResetBodyParts and the defaults.
 */
#include "game/painting/CharacterSkinBehaviour.h"

#include <algorithm>
#include <cmath>

#include "game/characters/BotBehaviour.h"
#include "game/characters/CharacterBehaviour.h"
#include "game/characters/WheelBehaviour.h"
#include "game/core/GamePhaseType.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/ListExtensions.h"
#include "game/painting/PaintingController.h"
#include "game/painting/SkinController.h"
#include "platform/scene/GameObject.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

using ::Game::Scripts::Controllers::SkinController;
using ::Game::Scripts::Data::SkinPartDataPtr;
using ::Game::Scripts::Utils::ListExtensions;

void CharacterSkinBehaviour::OnCreate() {
    _characterBehaviour = gameObject().GetComponent<CharacterBehaviour>();
    _phaseConnection =
        VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([this](GamePhaseType p) { OnGamePhaseChanged(p); });
}

bool CharacterSkinBehaviour::IsBot() const { return gameObject().GetComponent<BotBehaviour>() != nullptr; }

// Runners without a BotBehaviour are left alone. A bot without a painting controller counts as
// zero unlocked parts and so wears only defaults.
void CharacterSkinBehaviour::OnGamePhaseChanged(GamePhaseType phase) {
    if (phase != GamePhaseType::Painting || !IsBot()) return;
    auto* painting = _paintingController.Get();
    DressRandomly(painting ? painting->GetUnlockedPartCountByPlayer() : 0);
}

// Leaves the runner with nothing visible, so a caller has to show defaults or skin parts
// afterwards, as DressRandomly does.
void CharacterSkinBehaviour::ResetBodyParts() {
    _isUsingWheels = false;
    ToggleWheelRun(false);
    for (auto& part : _skinParts)
        if (auto* go = part.PartObject.Get()) go->SetActive(false);
    for (auto& [type, go] : _defaultSkinPartDictionary)
        if (go) go->SetActive(false);
}

void CharacterSkinBehaviour::ShowAllDefaultBodyParts() {
    for (auto& [type, go] : _defaultSkinPartDictionary)
        if (go) go->SetActive(true);
}

void CharacterSkinBehaviour::ToggleDefaultBodyPart(BodyPartType bodyPartType, bool toggle) {
    // A missing body part is an authoring error: At throws.
    if (auto* go = _defaultSkinPartDictionary.At(bodyPartType).Get()) go->SetActive(toggle);
}

void CharacterSkinBehaviour::HideBodyPart(BodyPartType bodyPartType) {
    for (auto& part : _skinParts)
        if (part.Data && part.Data->PartType == bodyPartType)
            if (auto* go = part.PartObject.Get()) go->SetActive(false);
    ToggleDefaultBodyPart(bodyPartType, false);
}

void CharacterSkinBehaviour::ShowBodyPart(const SkinPartDataPtr& data) {
    if (!data) return;
    // Entries are matched by pointer, so `data` has to be the very entry the scene's part list
    // refers to. When the runner has no object for it, the default body part stands in.
    auto found = std::find_if(_skinParts.begin(), _skinParts.end(), [&](const SkinPart& p) { return p.Data == data; });
    if (found == _skinParts.end() || !found->PartObject) {
        ToggleDefaultBodyPart(data->PartType, true);
        return;
    }
    // Hiding comes first because it switches off every skin part of this type, the wanted one
    // included; in the reverse order the new part would vanish again.
    HideBodyPart(data->PartType);
    platform::GameObject* object = found->PartObject.Get();
    object->SetActive(true);
    for (auto& wheel : _wheelObjects)
        if (wheel.Get() == object) _isUsingWheels = true;
}

// With one visible part listing Swim and another listing Swim and Climb, the result is Swim 2 and
// Climb 1.
MiniGameValueDictionary CharacterSkinBehaviour::GetMiniGameBonusValues() const {
    MiniGameValueDictionary values;
    for (const auto& part : _skinParts) {
        const platform::GameObject* go = part.PartObject.Get();
        if (!go || !go->ActiveSelf() || !part.Data) continue;
        for (MiniGameType type : part.Data->BonusTypes) values[type] += 1.0f;
    }
    return values;
}

void CharacterSkinBehaviour::ToggleWheelRun(bool toggle) {
    for (auto& wheel : _wheelBehaviours)
        if (auto* w = wheel.Get()) w->CanRotate = toggle;
}

// Each pass of the loop takes exactly one body part out of the pool, so no part is dressed twice
// and at most five passes run, even for a larger count.
void CharacterSkinBehaviour::DressRandomly(int unlockedPartCount) {
    ResetBodyParts();
    ShowAllDefaultBodyParts();
    SkinController* skins = SkinController::Instance();
    if (!skins) return;

    const std::vector<MiniGameType> miniGamePool = {MiniGameType::Swim, MiniGameType::Climb, MiniGameType::Hit,
                                                    MiniGameType::Lift};
    std::vector<BodyPartType> bodyPartPool(BodyParts.begin(), BodyParts.end());
    // For 3 unlocked parts this is ceil(1.5) = 2: the first two passes draw repeatedly, the third
    // tries once.
    int mustHaveSkinCount = static_cast<int>(std::ceil(unlockedPartCount * 0.5));

    auto removeFromPool = [&](BodyPartType p) {
        // `p` must still be in the pool, since erasing the end iterator is undefined; both callers
        // pass a value just drawn from it.
        bodyPartPool.erase(std::find(bodyPartPool.begin(), bodyPartPool.end(), p));
    };
    for (int i = 0; i < unlockedPartCount && !bodyPartPool.empty(); ++i) {
        if (mustHaveSkinCount > 0) {
            bool dressed = false;
            for (int draw = 0; draw < MaxMustHaveDraws && !dressed; ++draw) {
                // Body part and mini-game are both drawn afresh on each attempt, and a failed draw
                // leaves the pool as it was.
                const BodyPartType p = ListExtensions::GetRandomElement(bodyPartPool);
                if (SkinPartDataPtr d = skins->GetSkinData(ListExtensions::GetRandomElement(miniGamePool), p)) {
                    removeFromPool(p);
                    ShowBodyPart(d);
                    dressed = true;
                }
            }
            --mustHaveSkinCount;
            if (dressed) continue;
            // The catalogue lacks such parts: this body part gets a single attempt below.
        }
        const BodyPartType p = ListExtensions::GetRandomElement(bodyPartPool);
        if (SkinPartDataPtr d = skins->GetSkinData(ListExtensions::GetRandomElement(miniGamePool), p)) ShowBodyPart(d);
        // Removed whether or not a skin part was found; after a miss the default shown at the
        // start stays on.
        removeFromPool(p);
    }
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
