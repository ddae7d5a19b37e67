#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/MiniGameType.h"
#include "game/painting/BodyPartType.h"
#include "game/painting/SkinPartData.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace CpiTemplate::Game::Scripts::Behaviours {
enum class GamePhaseType;
class PaintedTextureBehaviour;
}  // namespace CpiTemplate::Game::Scripts::Behaviours

namespace Game::Scripts::UI {

// One label of the reveal: the section icon and "+SWIM" style text in a pill.
struct RevealLabel {
    platform::Ref<platform::RectTransform> Root;
    platform::Ref<platform::Image> Icon;
    platform::Ref<platform::Text> Text;
};

// Tells what each part revealed on the player's runner earns: beside the part, its section's
// icon and "+SWIM", "+CLIMB", "+RUN", "+HIT" or "+LIFT" (every section the part speeds up). The
// labels follow the part on screen while the camera settles and go when the countdown starts.
class RevealLabelsElement : public platform::Component {
public:
    using BodyPartType = CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
    using MiniGameType = CpiTemplate::Game::Scripts::Behaviours::MiniGameType;

    // Scene data: one label per body part, and the icon of each section.
    std::map<BodyPartType, RevealLabel> _labels;
    std::map<MiniGameType, std::shared_ptr<platform::Sprite>> _icons;

    static constexpr float PopTime = 0.35f;
    static constexpr float IconSpace = 110.0f;

    // "+SWIM", or "+SWIM +HIT" for a part that speeds up two sections; empty for none.
    static std::string LabelText(const std::vector<MiniGameType>& bonusTypes);
    // The label's place on the panel: the part's screen point pushed outward from the runner.
    static platform::Vector2 LabelOffset(BodyPartType part, bool partLeftOfRunner);

    // Labels the reveals of this runner (the player's) from now on.
    void Watch(CpiTemplate::Game::Scripts::Behaviours::PaintedTextureBehaviour& reveal);
    void Show(BodyPartType part, const ::Game::Scripts::Data::SkinPartDataPtr& data, platform::Vector3 worldPosition);
    void HideAll();

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "RevealLabelsElement"; }

private:
    void Place(BodyPartType part);
    void OnPhaseChanged(CpiTemplate::Game::Scripts::Behaviours::GamePhaseType phase);

    std::map<BodyPartType, platform::Vector3> _anchors;  // world points of the shown labels
    platform::ScopedConnection _phaseConnection;
    platform::ScopedConnection _revealConnection;
};

}  // namespace Game::Scripts::UI
