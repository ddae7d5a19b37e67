#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "game/loop/VyxLevelBehaviour.h"
#include "game/screens/RacePositionElement.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "testsupport/wholegame/PhaseEndSpikes.h"
#include "testsupport/wholegame/WholeGame.h"
#include "testsupport/wholegame/WholeGameRules.h"

using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using Game::Scripts::UI::RacePositionElement;
using testing::IsEmpty;
using testsupport::WholeGame;
using testsupport::WholeGameOptions;

namespace {

constexpr int kLevels = 3;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Broken(const WholeGame& game) {
    return testsupport::CheckWholeGame(game, testsupport::RulesFor(game.tuning()));
}

// Whether the moment happened inside a frame of at least `minDelta`, or in the frame after one
// (an owner that taps: press, then release).
bool InSpike(const WholeGame& game, const testsupport::GameMoment& moment, float minDelta) {
    const double previous = moment.realTime - game.FrameDeltaAt(moment.realTime);
    return game.FrameDeltaAt(moment.realTime) >= minDelta || game.FrameDeltaAt(previous) >= minDelta;
}

// The un-spiked run's moments, played once per process: the spike plans aim from them.
const std::vector<testsupport::GameMoment>& BaselineMoments() {
    static const std::vector<testsupport::GameMoment> moments = [] {
        platform::LogCapture quiet;
        WholeGame game;
        if (auto started = game.Start(); !started.Ok()) throw std::runtime_error(started.Error());
        if (!game.PlayLevels(kLevels)) throw std::runtime_error("the baseline run did not finish its levels");
        return game.Moments();
    }();
    return moments;
}

TEST(WholeGame, ThreeLevelsFollowTheLevelCycleAndAWinAdvancesWhileALossReplays) {
    platform::LogCapture quiet;
    WholeGameOptions options;
    options.seed = 3;  // a win, then two losses
    WholeGame game(options);
    ASSERT_TRUE(game.Start().Ok());
    ASSERT_TRUE(game.PlayLevels(kLevels));
    EXPECT_THAT(Broken(game), IsEmpty());
    // The seed is chosen so that both outcomes are played (and checked above).
    // The trace has one GameEnded per level, with the outcome the harness saw.
    std::vector<bool> outcomes;
    for (auto& line : game.Events("GameEnded")) outcomes.push_back(line["success"]);
    EXPECT_EQ(outcomes, game.Outcomes());
    ASSERT_EQ(outcomes.size(), static_cast<size_t>(kLevels));
    EXPECT_THAT(outcomes, testing::Contains(true));
    EXPECT_THAT(outcomes, testing::Contains(false));
    EXPECT_EQ(game.Events("LevelLoaded").size(), static_cast<size_t>(kLevels + 1));
}

TEST(WholeGame, SlowedTimeStretchesTheEndWaitAndTheConfettiButNotTheRealTimeWaits) {
    platform::LogCapture quiet;
    WholeGameOptions options;
    options.timeScale = 0.5f;
    WholeGame game(options);
    ASSERT_TRUE(game.Start().Ok());
    // Play until a level is won, so the confetti is timed too.
    ASSERT_TRUE(game.RunUntil(
        [&] { return !game.Outcomes().empty() && game.Outcomes().back() && game.LevelsLoaded() > game.LevelsEnded(); },
        1200));
    EXPECT_THAT(Broken(game), IsEmpty());
    EXPECT_FALSE(game.Events("ConfettiBatch").empty());
}

// A hitch (a long frame) where each phase or wait ends, as a phone shows now and then.
class WholeGameWithSpikes : public testing::TestWithParam<std::pair<float, float>> {};

TEST_P(WholeGameWithSpikes, ALongFrameAtTheEndOfEveryPhaseKeepsTheRules) {
    const auto [spike, lead] = GetParam();
    platform::LogCapture quiet;
    WholeGameOptions options;
    options.plan = testsupport::PhaseEndSpikes(BaselineMoments(), spike, lead);
    WholeGame game(options);
    ASSERT_TRUE(game.Start().Ok());
    ASSERT_TRUE(game.PlayLevels(kLevels))
        << "stalled in phase " << static_cast<int>(game.Phase().value_or(GamePhaseType::Finished));
    EXPECT_THAT(Broken(game), IsEmpty());

    // The spikes met their moments: every countdown end and, wherever the baseline still
    // predicts the run, the other phase ends and waits.
    std::map<std::string, int> hit, total;
    for (const auto& moment : game.Moments()) {
        ++total[moment.name];
        if (InSpike(game, moment, 0.19f)) ++hit[moment.name];
    }
    EXPECT_EQ(hit["Running"], kLevels);
    EXPECT_EQ(hit["CountDown"], kLevels);
    EXPECT_EQ(hit["LevelCompleted"], kLevels);
    EXPECT_EQ(hit["GameOverShown"], kLevels);
    EXPECT_GE(hit["Finished"], 1);
    EXPECT_GE(hit["PreparingToRun"], 1);
    EXPECT_GE(hit["GameEnded"], 1);
}

INSTANTIATE_TEST_SUITE_P(SpikeLengths, WholeGameWithSpikes,
                         testing::Values(std::pair{0.2f, 0.1f}, std::pair{0.35f, 0.15f}, std::pair{0.5f, 0.2f}));

// The reported freeze: the process stopped for 0.35 s late in the countdown.
class CountdownSpike : public testing::TestWithParam<float> {};

TEST_P(CountdownSpike, ALongFrameLateInTheCountdownStillFinishesTheLevel) {
    const float offset = GetParam();
    platform::LogCapture quiet;
    WholeGameOptions options;
    bool spiked = false;
    options.plan = [&spiked, offset](const WholeGame& game) {
        if (!spiked && game.Phase() == GamePhaseType::CountDown && game.RealTime() - game.PhaseBegan() >= offset) {
            spiked = true;
            return 0.35f;
        }
        return 1.0f / 60;
    };
    WholeGame game(options);
    ASSERT_TRUE(game.Start().Ok());
    ASSERT_TRUE(game.PlayLevels(1)) << "stalled in phase "
                                    << static_cast<int>(game.Phase().value_or(GamePhaseType::Finished));
    EXPECT_TRUE(spiked);
    EXPECT_THAT(Broken(game), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(SecondsIntoTheCountdown, CountdownSpike, testing::Values(2.5f, 2.65f, 2.8f, 2.85f, 2.95f));

// The player's place as the HUD shows it, every frame of a race, against the runners' own
// distances to the finish; and every runner breaks a wall of its own.
TEST(WholeGame, TheHudShowsThePlayersPlaceAndEachRunnerBreaksItsOwnWall) {
    platform::LogCapture quiet;
    WholeGame game;
    ASSERT_TRUE(game.Start().Ok());
    ASSERT_TRUE(game.PlayUntil("Running"));
    auto* hud = game.engine().scene().FindFirst<Game::Scripts::UI::RacePositionElement>();
    ASSERT_NE(hud, nullptr);
    auto distance = [&](platform::GameObject& runner) {
        return platform::Vector3::Distance(game.Level()->FinishTransform()->Position(), runner.transform().Position());
    };
    std::set<int> placesShown;
    int frames = 0;
    while (game.Phase() == GamePhaseType::Running && frames++ < 60 * 120) {
        game.Frame();
        if (game.Phase() != GamePhaseType::Running) break;
        int ahead = 0;
        for (auto& bot : game.scene().bots) ahead += distance(*bot.Get()) < distance(*game.scene().player.Get());
        ASSERT_EQ(hud->Place(), 1 + ahead) << "frame " << frames;
        placesShown.insert(hud->Place());
        ASSERT_EQ(hud->_positionText.Get()->text(), RacePositionElement::Ordinal(hud->Place()));
    }
    EXPECT_FALSE(placesShown.empty());

    std::set<int> breakers;
    for (auto& line : game.Events("WallBroken")) EXPECT_TRUE(breakers.insert(line["runner"].get<int>()).second) << line;
    EXPECT_TRUE(breakers.count(0)) << "the player passed the wall without breaking one";
    for (int runner : breakers) EXPECT_TRUE(runner >= 0 && runner <= 3) << runner;
}

TEST(WholeGame, TheSeededRunIsRepeatable) {
    platform::LogCapture quiet;
    std::string traces[2];
    for (auto& trace : traces) {
        WholeGame game;
        ASSERT_TRUE(game.Start().Ok());
        ASSERT_TRUE(game.PlayUntil("GameOverShown"));
        EXPECT_EQ(game.Moments().back().name, "GameOverShown");
        ASSERT_TRUE(game.PlayLevels(1));
        trace = ReadFile(game.TracePath());
    }
    EXPECT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace
