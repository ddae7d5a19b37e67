#pragma once

#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

class PaintableElement;

// Turns a touch on the painting board into a canvas selection: while enabled, every pointer down
// casts a ray from the main camera through the pointer against `_paintableLayerMask` and raises
// OnPaintableSelected for an unlocked canvas it hits.
class PaintableTriggerBehaviour : public platform::Component {
public:
    static inline platform::StaticEvent<PaintableElement*> OnPaintableSelected;
    static constexpr float MaxDistance = 200.0f;

    // Scene data.
    platform::LayerMask _paintableLayerMask = platform::LayerMask::GetMask({"Paintable"});

    // The pointer went down: select the canvas under the pointer, if any.
    void OnPointerDown();

    std::string TypeName() const override { return "PaintableTriggerBehaviour"; }
    void OnActivated() override;
    void OnDeactivated() override;

private:
    platform::ScopedConnection _pointerConnection;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
