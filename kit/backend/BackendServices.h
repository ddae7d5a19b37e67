#pragma once

#include "kit/backend/IZepGmServices.h"

namespace ZephyrGM {

// The kit's own services behind the interface: Reporting (with its session reporter), LiveTune
// and PlayerProgress, LiveTune's quality settings and ZepGmIDFAController's start-up request. It
// holds no state; CreateBackendController hands it to the controller.
IZepGmServices& KitBackendServices();

// The game loop's progress hooks: a level's game started / ended (won or lost). Nothing
// happens before the backend controller created the tracker.
void StartLevelProgress();
void StopLevelProgress(bool success);

}  // namespace ZephyrGM
