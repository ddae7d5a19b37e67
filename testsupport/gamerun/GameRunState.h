#pragma once

#include <filesystem>

#include "kit/backend/BackendStartup.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "platform/app/Application.h"
#include "platform/prefs/Prefs.h"

namespace scenetest {

// The process-wide state a run of the game sets up: the backend facade and its start-up gate,
// the application, and the preferences store (opened in `dataDir`).
inline void BeginGameRun(const std::filesystem::path& dataDir) {
    ZephyrGM::ZepGm::ResetForNewRun();
    ZephyrGM::ZepGmControllerBase::ResetStartupGate();
    platform::Application::Reset();
    platform::Prefs::Open(dataDir.string());
}

// Puts all of it back (call after the engine is gone).
inline void EndGameRun() {
    ZephyrGM::SetOffline(false);
    ZephyrGM::ZepGm::ResetForNewRun();
    ZephyrGM::ZepGmControllerBase::ResetStartupGate();
    platform::Application::Reset();
    platform::Prefs::Close();
}

}  // namespace scenetest
