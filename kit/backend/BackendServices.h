#pragma once

namespace ZephyrGM {

// Fills ZepGm's service hooks: the construction hook (Reporting with its session reporter, then
// LiveTune, then PlayerProgress), the controller's quality hook and the tracking-authorization
// hook; runs the tracking-authorization start-up step. Idempotent; CreateBackendController
// calls it, tests that build the controller themselves call it first.
void InstallBackendServices();

// The game loop's progress hooks: a level's game started / ended (won or lost). Nothing
// happens before the backend controller created the tracker.
void StartLevelProgress();
void StopLevelProgress(bool success);

}  // namespace ZephyrGM
