#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/core/ProcessState.h"
#include "platform/prefs/Prefs.h"

namespace scenetest {

// A fresh folder under the system's temporary one.
inline std::filesystem::path TempDir(const char* tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("inkstride-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A run of the game in a fresh process, with its preferences store opened in `dataDir`.
inline void BeginGameRun(const std::filesystem::path& dataDir) {
    platform::ProcessState::ResetAll();
    platform::Prefs::Open(dataDir.string());
}

// Leaves a fresh process behind (call after the engine is gone) and removes `dir`.
inline void EndGameRun(const std::filesystem::path& dir) {
    platform::Prefs::Close();
    platform::ProcessState::ResetAll();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace scenetest
