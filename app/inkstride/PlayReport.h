#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace CpiTemplate::Game::Scripts::Behaviours {
class PaintedTextureBehaviour;
}

namespace app {

// What a player sees of a run, written down: a screenshot of every phase and screen (when
// screenshots are on) and one summary line per finished level on stdout.
class PlayReport {
public:
    PlayReport();
    ~PlayReport();

    int LevelsFinished() const { return _levelsFinished; }
    // Raised after each finished level's summary.
    platform::Event<> LevelFinished;

    // Monotonic time at process start (taken during static initialisation).
    static std::chrono::steady_clock::time_point ProcessStart();

private:
    void OnLevelStarted();
    void ReportStartup();
    void OnGameEnded(bool success);
    void ShootAfter(std::string name, int frames);
    // Takes a waiting shot now, from the frame last drawn.
    void TakeWaiting(const std::string& name);

    platform::ScopedConnection _phase, _started, _ended, _panels, _selected, _revealed;
    platform::ScopedConnection _reachedFinish;
    platform::Ref<CpiTemplate::Game::Scripts::Behaviours::PaintedTextureBehaviour> _revealWatched;
    uint64_t _renderHook = 0;
    uint64_t _firstFrameHook = 0;
    // Shots waiting: file name and frames still to wait.
    std::vector<std::pair<std::string, int>> _pendingShots;
    int _levelsFinished = 0;
    int _playerLevel = 0;
    std::string _levelName;
    int _coinsAtStart = 0;
    double _raceStart = 0;
    double _raceTime = 0;
    double _firstFrameMs = -1;
    bool _startupReported = false;
};

}  // namespace app
