#include "examples/kit-hello/LaunchCounter.h"

#include <limits>
#include <memory>

#include "kit/stats/PlayerStats.h"
#include "kit/stats/StatKinds.h"

namespace kithello {

using Korvald::Plugins::KorStats::Models::IntStat;
using Plugins::KorStats::PlayerStats;
using Plugins::KorStats::StatTable;

int32_t LaunchCounter::CountLaunch() {
    auto stats = std::make_shared<StatTable>();
    stats->Add(Key, std::make_shared<IntStat>(0, std::numeric_limits<int32_t>::max()));
    PlayerStats::Initialize(stats);
    const int32_t count = PlayerStats::Get<int32_t>(Key);
    // IntStat clamps, but count + 1 must not overflow on the way there.
    if (count < std::numeric_limits<int32_t>::max()) PlayerStats::Set<int32_t>(Key, count + 1);
    // The store also saves every 15 s on its own; a launch is worth saving now.
    PlayerStats::SaveDirtyStats();
    return Count();
}

int32_t LaunchCounter::Count() { return PlayerStats::HasStat(Key) ? PlayerStats::Get<int32_t>(Key) : 0; }

}  // namespace kithello
