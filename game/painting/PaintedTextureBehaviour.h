#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "game/painting/BodyPartType.h"
#include "game/painting/SkinPartData.h"
#include "kit/runtime/SerializableDictionary.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"

namespace platform {
class MeshRenderer;
class Texture2D;
}  // namespace platform

namespace CpiTemplate::Game::Scripts::Behaviours {

class CharacterSkinBehaviour;
class PaintableElement;
enum class GamePhaseType;

// Body part to the renderer that shows the player's painting of that part on the runner.
class PaintedTextureDictionary
    : public ZephyrUtils::SerializableDictionary::SerializableDictionary<BodyPartType,
                                                                         platform::Ref<platform::MeshRenderer>> {};

// On the player's runner: shows the player's own paintings on the body, then, once the painting
// results are in, reveals the earned parts one per second of real time with a puff of smoke and
// completes the preparing phase 3 s after the last reveal.
class PaintedTextureBehaviour : public platform::Component {
public:
    static constexpr float RevealInterval = 1.0f;
    static constexpr float CountdownDelayAfterLastReveal = 3.0f;
    static constexpr float SmokeLifetime = 5.0f;

    // Raised as each body part is revealed on the runner: the body part, the skin part shown
    // (none: the default look) and where it shows in the world.
    platform::Event<BodyPartType, const ::Game::Scripts::Data::SkinPartDataPtr&, platform::Vector3> Revealed;

    void ResetSkinPartDataList();
    // Puts the canvas's painting on the runner (when unlocked) and records the result.
    void SetPaintedTexture(PaintableElement* element, ::Game::Scripts::Data::SkinPartDataPtr data);
    // The painting controller has made every call for this phase change; a reveal waiting for
    // the results starts now.
    void ResultsComplete();

    const std::vector<::Game::Scripts::Data::SkinPartDataPtr>& MatchedSkinParts() const { return _skinPartData; }
    const std::vector<BodyPartType>& DefaultSkinParts() const { return _defaultSkinParts; }
    const std::shared_ptr<platform::Texture2D>& DefaultTexture() const { return _defaultTexture; }

    // Scene data.
    platform::Ref<CharacterSkinBehaviour> _characterSkinBehaviour;
    PaintedTextureDictionary _paintedTextureDictionary;
    // The smoke effect spawned at each reveal; unset: SmokePuff().
    std::optional<platform::ParticleSettings> _smokeParticleTemplate;

    // A one-shot puff of the stock smoke, on the real clock (reveals run in slow motion too).
    static platform::ParticleSettings SmokePuff();

    std::string TypeName() const override { return "PaintedTextureBehaviour"; }
    void OnCreate() override;
    void OnFrame() override;

private:
    void OnGamePhaseChanged(GamePhaseType phase);
    void StartReveal();
    void Reveal(BodyPartType bodyPart, const ::Game::Scripts::Data::SkinPartDataPtr& data);

    std::vector<::Game::Scripts::Data::SkinPartDataPtr> _skinPartData;
    std::vector<BodyPartType> _defaultSkinParts;
    std::shared_ptr<platform::Texture2D> _defaultTexture;
    // The results of this preparing phase have been delivered / a reveal waits for them.
    bool _resultsDelivered = false;
    bool _revealPending = false;
    platform::ScopedConnection _phaseConnection;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
