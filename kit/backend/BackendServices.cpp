#include "kit/backend/BackendServices.h"

#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmIDFAController.h"
#include "kit/backend/ZepGmLiveTune.h"
#include "kit/backend/ZepGmPlayerProgress.h"
#include "kit/backend/ZepGmReporting.h"

namespace ZephyrGM {

void InstallBackendServices() {
    ZepGm::ServiceHooks& hooks = ZepGm::Hooks();
    hooks.Construct = [](const ZepGmGameSettings& gameSettings) {
        ZepGm::Reporting = std::make_shared<ZepGmReporting>();
        ZepGm::LiveTune = std::make_shared<ZepGmLiveTune>();
        ZepGm::PlayerProgress = std::make_shared<ZepGmPlayerProgress>(gameSettings.PersistentProgressEnabled());
    };
    hooks.SubscribeQualitySettingsApplied = [](std::function<void(int)> handler) -> platform::Connection {
        if (!ZepGm::LiveTune) return {};
        return ZepGm::LiveTune->QualitySettingsApplied().Subscribe(std::move(handler));
    };
    ZepGmIDFAController::InstallHook();
    ZepGmIDFAController::Initialize();
}

void StartLevelProgress() {
    if (ZepGm::PlayerProgress) ZepGm::PlayerProgress->StartProgress();
}

void StopLevelProgress(bool success) {
    if (ZepGm::PlayerProgress) ZepGm::PlayerProgress->StopProgress(success ? 1 : 0);
}

}  // namespace ZephyrGM
