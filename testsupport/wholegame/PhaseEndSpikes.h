#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "testsupport/wholegame/WholeGame.h"

namespace testsupport {

// A frame plan that puts a long frame (`spikeSeconds`, 0.2-0.5 s) over the end of every phase and
// of each wait after the finish: it starts `leadSeconds` before the moment the baseline run (same
// options, no spikes) reached the next moment, counted from the moment before; the race's end is
// aimed at from the leading runner's distance to the finish instead. Owners that act over two
// frames (a tap: press, then release) end their phase in the frame after the spike.
class PhaseEndSpikes {
public:
    PhaseEndSpikes(std::vector<GameMoment> baseline, float spikeSeconds, float leadSeconds,
                   float frameSeconds = 1.0f / 60);
    float operator()(const WholeGame& game);

private:
    bool RaceEndsSoon(const WholeGame& game);

    std::vector<GameMoment> _baseline;
    float _spike;
    float _lead;
    float _frame;
    std::size_t _aimedFrom = SIZE_MAX;  // index into the game's moments of the last one a spike was aimed from
    std::vector<double> _spikesAt;      // real times the next spikes start at, in order
    int _raceSpiked = -1;               // moments count when the race's spike was placed
    double _lastLeaderZ = 0;
    double _lastRealTime = -1;
};

}  // namespace testsupport
