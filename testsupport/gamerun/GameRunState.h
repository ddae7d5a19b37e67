#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "kit/backend/BackendStartup.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "platform/app/Application.h"
#include "platform/prefs/Prefs.h"

namespace scenetest {

// A fresh folder under the system's temporary one.
inline std::filesystem::path TempDir(const char* tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("inkstride-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// The process-wide state a run of the game sets up: the backend facade and its start-up gate,
// the application, and the preferences store (opened in `dataDir`).
inline void BeginGameRun(const std::filesystem::path& dataDir) {
    ZephyrGM::ZepGm::ResetForNewRun();
    ZephyrGM::ZepGmControllerBase::ResetStartupGate();
    platform::Application::Reset();
    platform::Prefs::Open(dataDir.string());
}

// Puts all of it back (call after the engine is gone) and removes `dir`.
inline void EndGameRun(const std::filesystem::path& dir) {
    ZephyrGM::SetOffline(false);
    ZephyrGM::ZepGm::ResetForNewRun();
    ZephyrGM::ZepGmControllerBase::ResetStartupGate();
    platform::Application::Reset();
    platform::Prefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace scenetest
