/*
 * Gives a scene one component that refers to its panel, popup and overlay managers.
 */
#pragma once

#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace ZephyrNavigation {

class PanelManager;
class PopupManager;
class OverlayManager;

// The scene holder of the three navigation managers.
class KorNavigation : public platform::Component {
public:
    // The namespace is spelled out because each member has the same name as its class.
    platform::Ref<ZephyrNavigation::PanelManager> PanelManager;
    platform::Ref<ZephyrNavigation::PopupManager> PopupManager;
    platform::Ref<ZephyrNavigation::OverlayManager> OverlayManager;

    std::string TypeName() const override { return "KorNavigation"; }
};

}  // namespace ZephyrNavigation
