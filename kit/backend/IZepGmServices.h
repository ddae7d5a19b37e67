#pragma once

#include <functional>

#include "kit/backend/ZepGmGameSettings.h"
#include "platform/core/Event.h"

namespace ZephyrGM {

// What the backend controller builds on the ZepGm facade: the services, LiveTune's quality
// settings and the tracking-authorization step of the start-up gate. Handed to the controller
// when the backend is built; without one nothing is built on the facade.
class IZepGmServices {
public:
    virtual ~IZepGmServices() = default;
    // Creates Reporting, then LiveTune, then PlayerProgress.
    virtual void Construct(const ZepGmGameSettings& gameSettings) = 0;
    // Subscribes to LiveTune's QualitySettingsApplied; none while there is no LiveTune.
    virtual platform::Connection SubscribeQualitySettingsApplied(std::function<void(int)> handler) = 0;
    // The first step of the start-up gate action.
    virtual void TryToInitiateAuthorizationAtStart() = 0;
};

}  // namespace ZephyrGM
