#pragma once

#include <filesystem>

#include "platform/core/ProcessState.h"
#include "platform/prefs/Prefs.h"

namespace scenetest {

// A run of the game in a fresh process, with its preferences store opened in `dataDir`.
inline void BeginGameRun(const std::filesystem::path& dataDir) {
    platform::ProcessState::ResetAll();
    platform::Prefs::Open(dataDir.string());
}

// Leaves a fresh process behind (call after the engine is gone).
inline void EndGameRun() {
    platform::Prefs::Close();
    platform::ProcessState::ResetAll();
}

}  // namespace scenetest
