/*
 * Checks the rules callers of hints rely on: one hint runs at a time, stopping it calls its
 * callback once, and a handle without a living player refuses politely. The calls go through
 * TutorialPlayerRef, the handle that game code can hold, and not straight to the player.
 */
#include <gtest/gtest.h>

#include "game/core/ITutorialPlayer.h"
#include "game/loop/SilentTutorialPlayer.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using Game::Scripts::SilentTutorialPlayer;
using Game::Scripts::TutorialPlayerRef;
using Game::Scripts::TutorialType;

namespace {

class TutorialPlayer : public ::testing::Test {
protected:
    // Must stay above the player: members are initialised in this order, and creating the player's
    // object needs the engine.
    platform::Engine engine;
    SilentTutorialPlayer& player = platform::GameObject::Create("Tutorials").AddComponent<SilentTutorialPlayer>();
};

TEST_F(TutorialPlayer, TheSilentPlayerRunsOneHintAtATimeUntilStopped) {
    int first = 0, second = 0;
    TutorialPlayerRef hints = &player;
    EXPECT_TRUE(hints.Play(
        TutorialType::Drag, [&] { ++first; }, "Swerve to Start", 1));
    platform::LogCapture logs;
    EXPECT_FALSE(hints.Play(
        TutorialType::Tap, [&] { ++second; }, "Choose and draw", 1));
    EXPECT_TRUE(logs.Contains(platform::LogChannel::Error, "There is a tutorial which is currently running!"));

    // Stopping counts as finishing, so the first hint's callback runs now. The refused hint was
    // dropped, not queued, and its counter stays at 0.
    hints.StopActive();
    hints.StopActive();  // nothing runs any more
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(hints.Play(
        TutorialType::Tap, [&] { ++second; }, "Choose and draw", 1));
    hints.StopActive();
    EXPECT_EQ(second, 1);
}

TEST_F(TutorialPlayer, AHandleWithNoPlayerOrAGoneOneRefusesAndStopsNothing) {
    int done = 0;
    EXPECT_FALSE(TutorialPlayerRef().Play(
        TutorialType::Drag, [&] { ++done; }, "Swerve to Start", 1));
    TutorialPlayerRef hints = &player;
    ASSERT_TRUE(hints.Play(
        TutorialType::Drag, [&] { ++done; }, "Swerve to Start", 1));
    // Takes effect at once, without a frame, while a hint is still running. That hint's callback
    // is never called, which the final count of 0 confirms.
    platform::GameObject::DestroyImmediate(&player.gameObject());
    EXPECT_FALSE(hints);
    EXPECT_FALSE(hints.Play(
        TutorialType::Tap, [&] { ++done; }, "Choose and draw", 1));
    hints.StopActive();
    EXPECT_EQ(done, 0);
}

}  // namespace
