#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace CpiTemplate::Game::Scripts::Behaviours {
class PaintedTextureBehaviour;
class PlayerBehaviour;
}  // namespace CpiTemplate::Game::Scripts::Behaviours

namespace app {

// What a player sees of a run, written down: a screenshot of every phase and screen (when
// screenshots are on), named by level and attempt ("L001-2-Running.png": level 1, second try),
// and one summary line per finished level on stdout.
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
    // Shoots `name` once `frames` frames have been drawn and `ready`, if given, holds (at the
    // latest some seconds later, so a shot is never lost).
    void ShootAfter(const std::string& name, int frames, std::function<bool()> ready = {});
    std::string ShotFile(const std::string& name) const;
    // Takes a waiting shot now, from the frame last drawn.
    void TakeWaiting(const std::string& name);

    platform::ScopedConnection _phase, _started, _ended, _panels, _selected, _revealed;
    platform::ScopedConnection _reachedFinish, _wallBroken;
    platform::Ref<CpiTemplate::Game::Scripts::Behaviours::PlayerBehaviour> _wallsWatched;
    platform::Ref<CpiTemplate::Game::Scripts::Behaviours::PaintedTextureBehaviour> _revealWatched;
    uint64_t _renderHook = 0;
    uint64_t _firstFrameHook = 0;
    struct PendingShot {
        std::string file;
        int frames;  // still to wait; below 0 while waiting for `ready`
        std::function<bool()> ready;
    };
    std::vector<PendingShot> _pendingShots;
    std::map<int, int> _attempts;  // level attempts seen in this run, by player level
    int _attempt = 0;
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
