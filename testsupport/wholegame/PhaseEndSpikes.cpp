/*
 * Chooses the length of the next frame in a whole-game run: the plain frame, or a long one when a
 * phase is predicted to end. Most predictions take the baseline's gap after the same moment and
 * are aimed once, when the game records a new moment; the race's end comes from the leader's
 * speed, measured between calls. State carries over from call to call, so one instance follows one
 * run.
 */
#include "testsupport/wholegame/PhaseEndSpikes.h"

#include <algorithm>

#include "game/characters/BotBehaviour.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/loop/GameController.h"
#include "game/loop/VyxLevelBehaviour.h"

namespace testsupport {

using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using Game::Scripts::Controllers::GameController;

PhaseEndSpikes::PhaseEndSpikes(std::vector<GameMoment> baseline, float spikeSeconds, float leadSeconds,
                               float frameSeconds)
    : _baseline(std::move(baseline)), _spike(spikeSeconds), _lead(leadSeconds), _frame(frameSeconds) {}

float PhaseEndSpikes::operator()(const WholeGame& game) {
    const auto& moments = game.Moments();
    const double now = game.RealTime();
    if (!moments.empty() && _aimedFrom != moments.size() - 1) {
        _aimedFrom = moments.size() - 1;
        _spikesAt.clear();
        const GameMoment& last = moments.back();
        // How long the baseline took from the same moment to the next one.
        for (size_t i = 0; i + 1 < _baseline.size(); ++i) {
            if (_baseline[i].name != last.name || _baseline[i].occurrence != last.occurrence) continue;
            if (last.name == "Running") break;
            // With the last moment at 10 s, a baseline gap of 3 s and a lead of 0.1 s, the spike
            // is due at 12.9 s.
            const double at = last.realTime + (_baseline[i + 1].realTime - _baseline[i].realTime) - _lead;
            // A tween started in a long frame has that whole frame behind it already and ends
            // sooner than a routine would; aim a spike at each.
            const double head = game.FrameDeltaAt(last.realTime) - _frame;
            // Pushed before the later time, which keeps the list sorted; the check below looks at
            // the front alone.
            if (head > _frame) _spikesAt.push_back(at - head);
            _spikesAt.push_back(at);
            break;
        }
    }
    if (!_spikesAt.empty() && now >= _spikesAt.front()) {
        _spikesAt.erase(_spikesAt.begin());
        return _spike;
    }
    return RaceEndsSoon(game) ? _spike : _frame;
}

bool PhaseEndSpikes::RaceEndsSoon(const WholeGame& game) {
    auto* level = game.Level();
    GameController* controller = GameController::Instance();
    if (game.Phase() != GamePhaseType::Running || !level || !level->FinishTransform() || !controller) return false;
    const int race = static_cast<int>(game.Moments().size());
    if (_raceSpiked == race) return false;
    double leaderZ = controller->PlayerBehaviour() ? controller->PlayerBehaviour()->transform().Position().z : -1e9;
    for (auto* bot : controller->BotBehaviours())
        if (bot) leaderZ = std::max<double>(leaderZ, bot->transform().Position().z);
    const double now = game.RealTime();
    const double dt = now - _lastRealTime;
    const double speed = _lastRealTime >= 0 && dt > 0 ? (leaderZ - _lastLeaderZ) / dt : 0;
    _lastLeaderZ = leaderZ;
    _lastRealTime = now;
    const double distance = level->FinishTransform()->Position().z - leaderZ;
    // At 8 units per second and a lead of 0.1 s, the spike comes once the leader is within 0.8
    // units. The first call has no earlier position, so its speed is 0 and it never spikes.
    if (speed <= 0 || distance > speed * _lead) return false;
    _raceSpiked = race;
    return true;
}

}  // namespace testsupport
