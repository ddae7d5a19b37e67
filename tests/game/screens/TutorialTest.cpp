/*
 * Drives the tutorial controller through playing, refusing and stopping hints, and checks logs,
 * trace events and scene objects against each other. Play starts a hint, StopActive only asks for
 * its end, and the check in the next frame clears it and calls the completion callback. That is
 * why the tests run a frame between stopping a hint and looking at the outcome. A refused Play
 * never calls its callback.
 */
#include "ScreensFixture.h"

#include "game/characters/InputController.h"
#include "game/screens/TutorialController.h"
#include "game/screens/TutorialHints.h"
#include "platform/time/Time.h"

using Game::Scripts::TutorialType;
using Game::Scripts::Tutorials::TutorialController;

namespace {

class TutorialTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Build();
    }
    TutorialController& Controller() { return *screens.tutorialController.Get(); }
    // Reads the controller's own dictionary, so the type must still be registered there when this
    // is called.
    Game::Scripts::Tutorials::TutorialBase& Hint(TutorialType type) {
        return *Controller()._tutorialDictionary.Find(type)->Get();
    }
};

TEST_F(TutorialTest, APlayWhileAnotherRunsIsRefusedAndNeverCompletes) {
    int tapDone = 0, dragDone = 0;
    EXPECT_TRUE(Controller().Play(
        TutorialType::Tap, [&] { ++tapDone; }, "Choose and draw", 1));
    // Capture begins after the accepted Play, so the count of 2 below comes from the two refused
    // ones.
    platform::LogCapture logs;
    EXPECT_FALSE(Controller().Play(
        TutorialType::Drag, [&] { ++dragDone; }, "Drag To Draw", 1));
    EXPECT_TRUE(logs.Contains(platform::LogChannel::Error, "There is a tutorial which is currently running!"));
    EXPECT_TRUE(Hint(TutorialType::Tap).gameObject().ActiveSelf());
    EXPECT_FALSE(Hint(TutorialType::Drag).gameObject().ActiveSelf());

    Controller().StopActive();
    // Cleared only at the next check: a Play in the same frame is still refused.
    EXPECT_FALSE(Controller().Play(
        TutorialType::Drag, [&] { ++dragDone; }, "Drag To Draw", 1));
    EXPECT_EQ(logs.Count("There is a tutorial which is currently running!"), 2u);
    engine().RunFrame(1 / 60.0f);
    EXPECT_EQ(tapDone, 1);
    EXPECT_EQ(dragDone, 0);
    EXPECT_FALSE(Hint(TutorialType::Tap).gameObject().ActiveSelf());
    EXPECT_EQ(Controller().ActiveTutorial(), nullptr);
    // A further second shows that the refused hint was not queued to start later.
    engine().RunFor(1.0f);
    EXPECT_EQ(dragDone, 0);

    auto shown = Events("TutorialShown");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["type"], "Tap");
    EXPECT_EQ(shown[0]["text"], "Choose and draw");
    EXPECT_EQ(Events("TutorialStopped").size(), 1u);
}

TEST_F(TutorialTest, StopWithNoActiveHintOnlyWarns) {
    platform::LogCapture logs;
    Controller().StopActive();
    EXPECT_TRUE(logs.Contains(platform::LogChannel::Warning, "There is not an active tutorial!"));
    EXPECT_EQ(Controller().ActiveTutorial(), nullptr);
    EXPECT_TRUE(Events("TutorialStopped").empty());
}

TEST_F(TutorialTest, AnEmptyTextKeepsThePreviousOne) {
    Controller().Play(TutorialType::Tap, {}, "Choose and draw", 1);
    Controller().StopActive();
    // Without this frame the first hint would still count as running and the second Play would be
    // refused, so its empty text would not be tested.
    engine().RunFrame(1 / 60.0f);
    Controller().Play(TutorialType::Tap, {}, "", 1);
    EXPECT_EQ(Hint(TutorialType::Tap).Text.Get()->text(), "Choose and draw");
    EXPECT_TRUE(Hint(TutorialType::Tap).gameObject().ActiveSelf());
}

TEST_F(TutorialTest, TheSwerveHandMovesWhileTimeIsFrozen) {
    bool resumed = false;
    Controller().Play(
        TutorialType::Drag, [&] { resumed = true; }, "Swerve to Start", 1);
    // Scaled time now stands still, so any movement seen below has to come from unscaled time.
    platform::Time::SetTimeScale(0);
    auto* hand = Hint(TutorialType::Drag).HandImage.Get();
    const float x0 = hand->transform().Position().x;
    // At 0.25 s the hand must be more than 50 units to the right of its start. Half a second
    // later, at 0.75 s, it must be left of that point again.
    engine().RunFor(0.25f);
    const float x1 = hand->transform().Position().x;
    EXPECT_GT(x1, x0 + 50) << "the hand travels its path in real time";
    engine().RunFor(0.5f);
    EXPECT_LT(hand->transform().Position().x, x1) << "and comes back along it";
    Controller().StopActive();
    engine().RunFrame(1 / 60.0f);
    EXPECT_TRUE(resumed);
    // The time scale is static state, so it is put back for the tests that follow.
    platform::Time::SetTimeScale(1);
}

TEST_F(TutorialTest, TheHoldHintEndsAtThePlayersPress) {
    auto& catcher = Game::Scripts::Helpers::CreateInputCatcher();
    (void)catcher;
    bool done = false;
    Controller().Play(
        TutorialType::Hold, [&] { done = true; }, "Hold to run", 1);
    engine().RunFor(1.0f);
    // Raises the press event directly instead of sending a pointer through the screen. The hint
    // notices it at the next frame's check, hence the frame below.
    Game::Scripts::Helpers::InputController::PointerDown.Raise({10, 10});
    engine().RunFrame(1 / 60.0f);
    EXPECT_TRUE(done);
}

TEST_F(TutorialTest, AMissingHintIsReported) {
    // Leaves the controller without a Hold entry, so Play has to log the error and keep no active
    // hint.
    Controller()._tutorialDictionary.Remove(TutorialType::Hold);
    platform::LogCapture logs;
    Controller().Play(TutorialType::Hold, {}, "x", 1);
    EXPECT_TRUE(logs.Contains(platform::LogChannel::Error, "There is not a tutorial with type: Hold"));
    EXPECT_EQ(Controller().ActiveTutorial(), nullptr);
}

}  // namespace
