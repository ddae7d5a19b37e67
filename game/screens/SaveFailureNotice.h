#pragma once

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace Game::ZephyrTemplates::UI {

// A banner over every screen while the player's progress cannot be stored (a full disk, a
// read-only data folder); the stats store keeps retrying, and the banner goes when a save lands.
class SaveFailureNotice : public platform::Component {
public:
    static constexpr const char* Message = "Progress can't be saved";

    // Scene data: the banner shown and hidden.
    platform::Ref<platform::GameObject> _banner;

    bool IsShown() const;

    void OnCreate() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "SaveFailureNotice"; }

private:
    void Show(bool shown);

    platform::ScopedConnection _failingConnection;
};

// Builds the notice on its own canvas above everything, the crossfade included.
SaveFailureNotice& BuildSaveFailureNotice();

}  // namespace Game::ZephyrTemplates::UI
