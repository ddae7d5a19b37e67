#pragma once

#include <functional>
#include <vector>

#include "game/characters/ICharacterSkin.h"
#include "game/core/MiniGameType.h"
#include "game/painting/BodyPartType.h"
#include "game/painting/SkinPartData.h"
#include "kit/runtime/SerializableDictionary.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
}
namespace Game::Scripts::Controllers {
class PaintingController;
}

namespace CpiTemplate::Game::Scripts::Behaviours {

class CharacterBehaviour;
enum class GamePhaseType;

// One skin part object of a runner and the catalogue entry it stands for.
struct SkinPart {
    ::Game::Scripts::Data::SkinPartDataPtr Data;
    platform::Ref<platform::GameObject> PartObject;
};

// Body part to the runner's default (unskinned) object of that part.
class DefaultSkinPartDictionary
    : public ZephyrUtils::SerializableDictionary::SerializableDictionary<BodyPartType,
                                                                         platform::Ref<platform::GameObject>> {};

// Which skin parts and default parts a runner shows, the bonus counts they grant, the wheels, and
// the random look of bots at every painting phase.
class WheelBehaviour;

class CharacterSkinBehaviour : public platform::Component, public ICharacterSkin {
public:
    // Bound on the draws of one must-have skin part of a bot, for catalogues that lack one.
    static constexpr int MaxMustHaveDraws = 100;

    const std::vector<SkinPart>& SkinParts() const { return _skinParts; }
    bool IsUsingWheels() const override { return _isUsingWheels; }

    void ResetBodyParts();
    void ShowAllDefaultBodyParts();
    void ToggleDefaultBodyPart(BodyPartType bodyPartType, bool toggle);
    void HideBodyPart(BodyPartType bodyPartType);
    void ShowBodyPart(const ::Game::Scripts::Data::SkinPartDataPtr& data);
    // For each mini-game, the number of visible skin parts listing it (a part listing it twice
    // counts twice); types nobody lists are absent.
    MiniGameValueDictionary GetMiniGameBonusValues() const;
    MiniGameValueDictionary GetMiniGameBonusValues() override {
        return static_cast<const CharacterSkinBehaviour*>(this)->GetMiniGameBonusValues();
    }
    void ToggleWheelRun(bool toggle) override;
    // The bot look: defaults everywhere, then random skin parts for `unlockedPartCount` body parts,
    // the first half (rounded up) retried until one is found.
    void DressRandomly(int unlockedPartCount);

    CharacterBehaviour* Character() const { return _characterBehaviour.Get(); }

    // Scene data.
    std::vector<SkinPart> _skinParts;
    DefaultSkinPartDictionary _defaultSkinPartDictionary;
    std::vector<platform::Ref<platform::GameObject>> _wheelObjects;
    std::vector<platform::Ref<WheelBehaviour>> _wheelBehaviours;
    // Tells a bot how many canvases the player has unlocked; none: no skin parts.
    platform::Ref<::Game::Scripts::Controllers::PaintingController> _paintingController;

    std::string TypeName() const override { return "CharacterSkinBehaviour"; }
    void OnCreate() override;

private:
    void OnGamePhaseChanged(GamePhaseType phase);
    bool IsBot() const;

    platform::Ref<CharacterBehaviour> _characterBehaviour;
    bool _isUsingWheels = false;
    platform::ScopedConnection _phaseConnection;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
