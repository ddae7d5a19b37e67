/*
 * Start-up steps for the backend client: the offline switch, the scene object that runs the
 * client, and optional log lines about its progress. The log handlers hang on the static facade's
 * events, so installing them before the controller is created lets them see its first status
 * changes.
 */
#include "kit/backend/BackendStartup.h"

#include "kit/backend/BackendServices.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmController.h"
#include "kit/backend/ZepGmIDFAController.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"

namespace ZephyrGM {

void SetOffline(bool offline) {
    // An empty override hands the answer back to the platform, so passing false undoes an earlier
    // true.
    platform::Application::SetReachabilityOverride(
        offline ? std::optional<platform::NetworkReachability>(platform::NetworkReachability::NotReachable)
                : std::nullopt);
}

platform::GameObject& CreateBackendController() {
    // Comes first because the services given to the component call into this controller for the
    // start-up authorization request.
    ZepGmIDFAController::Initialize();
    platform::GameObject& object = platform::GameObject::Create("ZepGmController");
    object.AddComponent<ZephyrGames::ZepGmController>(&KitBackendServices());
    return object;
}

void InstallStatusLog() {
    // Replaced on every call, so a second call neither doubles the lines nor is lost after a reset.
    static platform::Connection status;
    static platform::Connection initialized;
    status.Disconnect();
    initialized.Disconnect();
    status = ZepGm::StatusChanged().Subscribe(
        [](ZepGm::InitializationStatus value) { platform::Log::Info(std::string("GM status: ") + ToString(value)); });
    // The id is read when the event is raised, not when the handler is installed.
    initialized = ZepGm::Initialized().Subscribe([](const ZepGm::Parameters&, const ZepGmGameSettings&) {
        platform::Log::Info("GM player id: " + std::to_string(ZepGm::PlayerId));
    });
}

}  // namespace ZephyrGM
