/*
 * Connects the backend controller's service interface to the kit's own classes. Construct places
 * the service objects on the static ZepGm facade, and the other functions reach them there, so
 * Construct must run before they have an effect.
 */
#include "kit/backend/BackendServices.h"

#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmIDFAController.h"
#include "kit/backend/ZepGmLiveTune.h"
#include "kit/backend/ZepGmPlayerProgress.h"
#include "kit/backend/ZepGmReporting.h"

namespace ZephyrGM {

namespace {

class KitServices : public IZepGmServices {
public:
    void Construct(const ZepGmGameSettings& gameSettings) override {
        // Assigning to the facade replaces a service from an earlier call; code that still holds
        // the old shared pointer keeps the old object.
        ZepGm::Reporting = std::make_shared<ZepGmReporting>();
        ZepGm::LiveTune = std::make_shared<ZepGmLiveTune>();
        ZepGm::PlayerProgress = std::make_shared<ZepGmPlayerProgress>(gameSettings.PersistentProgressEnabled());
    }
    platform::Connection SubscribeQualitySettingsApplied(std::function<void(int)> handler) override {
        // Before Construct the caller gets an empty connection and the handler is dropped, not
        // kept for later.
        if (!ZepGm::LiveTune) return {};
        return ZepGm::LiveTune->QualitySettingsApplied().Subscribe(std::move(handler));
    }
    void TryToInitiateAuthorizationAtStart() override {
        ZepGmIDFAController::TryToInitiateAuthorization(true, true, {});
    }
};

}  // namespace

IZepGmServices& KitBackendServices() {
    static KitServices services;
    return services;
}

void StartLevelProgress() {
    if (ZepGm::PlayerProgress) ZepGm::PlayerProgress->StartProgress();
}

void StopLevelProgress(bool success) {
    // The tracker takes a number for the result: 1 for a won level, 0 for a lost one.
    if (ZepGm::PlayerProgress) ZepGm::PlayerProgress->StopProgress(success ? 1 : 0);
}

}  // namespace ZephyrGM
