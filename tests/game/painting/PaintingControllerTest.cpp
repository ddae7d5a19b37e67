/*
 * Tests the painting controller from the first touch to the reveal: matching, ink, upgrades,
 * unlock levels, cameras and the trace. Tests that paint first step the level into Painting, which
 * hands out silhouettes and fills the ink. Some send pointer samples and so spend ink, while
 * others write pixels straight into a canvas and set its painted flag themselves. Completing
 * Painting then compares each painted canvas with its own part and with the catalogue parts of
 * that body part, and the result goes to the runner.
 */
#include "tests/game/painting/PaintingFixture.h"

#include "game/painting/CameraController.h"
#include "game/painting/PaintableTriggerBehaviour.h"
#include "platform/core/Log.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/VirtualCamera.h"

namespace painting_test {

using platform::PointerPhase;

// Adds nothing to the fixture; the name groups the matching tests, including the trace test near
// the end.
class MatchTest : public PaintingFixture {};

TEST_F(MatchTest, HalfOfTwoHundredPixelsMatchesAndOneLessDoesNot) {
    level->CompleteCurrentGamePhase();  // Painting
    PaintableElement& head = *Canvas(BodyPartType::Head);
    SkinPartDataPtr d = head.GetCurrentSkinPartData();
    ASSERT_TRUE(d);
    // The fixture gives each silhouette 200 opaque pixels, so an accept share of 0.5 needs 100 of
    // them.
    ASSERT_EQ(controller->CachedImageData().at(d.get()).Pixels.size(), 200u);

    platform::LogCapture log;
    // Writing pixels directly costs no ink, which keeps the count exact.
    Cover(head, *d->PaintingTexture, 99);
    // Paint outside the silhouette never counts.
    head.PaintableTexture()->texture()->SetPixel32(31, 31, {0, 0, 0, 255});
    auto r = controller->EvaluateMatch(d);
    EXPECT_FALSE(r.matched);
    EXPECT_EQ(r.count, 99);
    EXPECT_TRUE(log.Contains("painting matches by : 99 / 200 - accept percent : 0.5"));
    // Starts again from the first pixel, so 99 are rewritten and one is new. 100 / 200 is exactly
    // 0.5, which shows that the limit itself is accepted.
    Cover(head, *d->PaintingTexture, 100);
    EXPECT_TRUE(controller->IsPaintingMatching(d));
    // No silhouette means no match, not a failure.
    EXPECT_FALSE(controller->IsPaintingMatching(nullptr));
}

// With nothing to cover, the share would be zero divided by zero; this case has to count as a
// match.
TEST_F(MatchTest, SilhouetteWithoutOpaquePixelsAlwaysMatches) {
    auto empty = Part("Empty", BodyPartType::Head, {MiniGameType::Swim}, Silhouette(0));
    // The part is not in the fixture's catalogue, so it is added to the runner's list and Setup
    // runs again before it is evaluated.
    skin->_skinParts.push_back(SkinPart{empty, {}});
    controller->Setup();
    EXPECT_TRUE(controller->IsPaintingMatching(empty));
}

class LaterPartsTest : public PaintingFixture {
protected:
    // The base SetUp calls this through the virtual function, so the extra parts are in the
    // catalogue before the runner and the scene are built.
    void BuildCatalogue() override {
        PaintingFixture::BuildCatalogue();
        // Two later LeftHand parts whose shape lies elsewhere than the first one's.
        parts.push_back(Part("HandB", BodyPartType::LeftHand, {MiniGameType::Run}, Silhouette(100, 32, 500)));
        // HandB spans scan positions 500 to 599 and HandC 520 to 579. HandC therefore lies wholly
        // inside HandB, and neither touches the first 200 positions used by the other parts.
        parts.push_back(Part("HandC", BodyPartType::LeftHand, {MiniGameType::Run}, Silhouette(60, 32, 520)));
    }
};

TEST_F(LaterPartsTest, PaintingThatMissesItsOwnPartGetsTheLastMatchingCataloguePart) {
    level->CompleteCurrentGamePhase();  // Painting
    PaintableElement& hand = *Canvas(BodyPartType::LeftHand);
    // Set by hand because the silhouette handed out by the level may be of another type.
    hand.SetSilouetteTexture(parts[4]);  // LeftHandSwim, the first 200 pixels
    // After both calls HandB and HandC are fully covered while the canvas's own part has 0 of 200.
    // Two catalogue parts match, and the later one, HandC, has to win.
    Cover(hand, *parts.back()->PaintingTexture, 60);
    Cover(hand, *parts[parts.size() - 2]->PaintingTexture, 100);
    // Direct painting does not set this flag, and an unpainted canvas would get its default part.
    hand.SetIsPainted(true);
    level->CompleteCurrentGamePhase();  // PreparingToRun
    ASSERT_EQ(painted->MatchedSkinParts().size(), 1u);
    EXPECT_EQ(painted->MatchedSkinParts()[0]->Name, "HandC");
    // The painting is on the runner; unpainted canvases show their default part at once.
    EXPECT_TRUE(skin->_defaultSkinPartDictionary.At(BodyPartType::Head)->ActiveSelf());
    // The default hand stays hidden because the player's painting is worn there until the reveal.
    EXPECT_FALSE(skin->_defaultSkinPartDictionary.At(BodyPartType::LeftHand)->ActiveSelf());
    EXPECT_EQ(controller->InkAmount(), 0.0f);
}

TEST_F(LaterPartsTest, EveryCandidateIsCountedAndLoggedInTurnTheOwnPartAgainAmongThem) {
    level->CompleteCurrentGamePhase();  // Painting
    PaintableElement& hand = *Canvas(BodyPartType::LeftHand);
    hand.SetSilouetteTexture(parts[4]);               // LeftHandSwim, the first 200 pixels
    // The same 20 pixels also lie in HandB, where they make 20 / 100, so both shares stay below
    // 0.5.
    Cover(hand, *parts.back()->PaintingTexture, 20);  // a third of HandC: nothing matches
    hand.SetIsPainted(true);
    // Capturing starts just before the phase step, so only the lines of the final evaluation are
    // collected.
    platform::LogCapture log;
    level->CompleteCurrentGamePhase();  // PreparingToRun
    EXPECT_TRUE(painted->MatchedSkinParts().empty());
    std::vector<std::string> expected;
    auto line = [&](int count, int total) {
        return "painting matches by : " + std::to_string(count) + " / " + std::to_string(total) +
               " - accept percent : 0.5";
    };
    // The canvas's own part is evaluated first, before the walk through the catalogue.
    const int own = controller->CachedImageData().at(parts[4].get()).CountCovered(*hand.PaintableTexture()->texture());
    expected.push_back(line(own, 200));
    for (const SkinPartDataPtr& p : parts) {
        // LeftHand has four parts from the fixture plus HandB and HandC, so with the own part in
        // front seven lines are expected. The own part shows up twice, as the walk does not skip
        // it.
        if (p->PartType != BodyPartType::LeftHand) continue;
        const auto& pixels = controller->CachedImageData().at(p.get());
        expected.push_back(
            line(pixels.CountCovered(*hand.PaintableTexture()->texture()), static_cast<int>(pixels.Pixels.size())));
    }
    std::vector<std::string> seen;
    for (const auto& l : log.Lines())
        if (l.text.starts_with("painting matches by")) seen.push_back(l.text);
    // Comparing the whole list checks order and repetition too. Stopping at a match or skipping a
    // candidate would break it.
    EXPECT_EQ(seen, expected);
}

class InkTest : public PaintingFixture {};

TEST_F(InkTest, DabCostsHalfAndMarksPaintedAndAMovedStrokeOnlyItsLength) {
    level->CompleteCurrentGamePhase();
    EXPECT_EQ(controller->InkAmount(), 350.0f);
    EXPECT_FALSE(controller->IsInkUsed());
    // Painting is only possible once the close-up on a canvas is reached.
    Select(BodyPartType::Head);
    ASSERT_TRUE(controller->Painter()->CanPaint());
    const platform::Vector2 a = ScreenOf(BodyPartType::Head, 0.4f, 0.5f);
    Send(PointerPhase::Down, a);
    Send(PointerPhase::Up, a);
    // A press and release on the spot costs 0.5, so 350 becomes 349.5.
    EXPECT_FLOAT_EQ(controller->InkAmount(), 349.5f);
    EXPECT_TRUE(Canvas(BodyPartType::Head)->IsPainted());
    EXPECT_TRUE(controller->IsInkUsed());

    // This stroke moves 60 pixels across and 40 up, 100 in all. At 0.1 ink per pixel it costs 10
    // and leaves 339.5; the half for a dab is not added, so a press must not be charged before it
    // is known whether it moves.
    Send(PointerPhase::Down, a);
    Send(PointerPhase::Move, a + platform::Vector2(60, 0));
    Send(PointerPhase::Move, a + platform::Vector2(60, 40));
    Send(PointerPhase::Up, a + platform::Vector2(60, 40));
    // The cost builds up over several float steps, so a small tolerance is needed.
    EXPECT_NEAR(controller->InkAmount(), 349.5f - 0.1f * 100, 1e-3);
}

TEST_F(InkTest, InkStopsAtZeroAndAnUpgradeResumesPaintingWithAHundred) {
    int ranOut = 0;
    // The connection ends with the test, which matters because the callback refers to a local
    // counter.
    platform::ScopedConnection counting = controller->InkRanOut.Subscribe([&] { ++ranOut; });
    level->CompleteCurrentGamePhase();
    Select(BodyPartType::Head);
    // Three units last for 30 pixels, so the 100-pixel move below asks for more than is left and
    // must stop at zero.
    controller->SetInkAmount(3);
    const platform::Vector2 a = ScreenOf(BodyPartType::Head, 0.3f, 0.5f);
    Send(PointerPhase::Down, a);
    Send(PointerPhase::Move, a + platform::Vector2(100, 0));
    EXPECT_EQ(controller->InkAmount(), 0.0f);
    EXPECT_FALSE(controller->Painter()->CanPaint());
    EXPECT_EQ(ranOut, 1) << "the stroke that spent the last ink";
    Send(PointerPhase::Up, a + platform::Vector2(100, 0));
    // A negative amount is clamped to zero, and setting it directly does not raise the event
    // again.
    controller->SetInkAmount(-5);
    EXPECT_EQ(controller->InkAmount(), 0.0f);
    EXPECT_EQ(ranOut, 1) << "only painting runs the ink out";

    // Exactly the price of the first upgrade.
    PlayerData::Instance().SetCurrencyAmount(125);
    controller->OnUpgradeButtonClicked();
    // The ink in hand goes from 0 to 100 rather than to a full tank, while the stored amount grows
    // from 350 to 450 for later phases.
    EXPECT_EQ(controller->InkAmount(), 100.0f);
    EXPECT_EQ(PlayerData::Instance().InkAmount(), 450.0f);
    EXPECT_TRUE(controller->Painter()->CanPaint());
}

// The price is 125 times the current level: 125, 250, then 375. With 374 coins at level 3 nothing
// changes, while 400 coins leave 25 and reach level 4.
TEST_F(InkTest, UpgradePricesGrowByTheLevelAndTooFewCoinsDoNothing) {
    auto& data = PlayerData::Instance();
    struct Case {
        int coins, level, coinsAfter, levelAfter;
    };
    // Both upgrades share one price table, so the same cases run for ink and for income.
    for (bool ink : {true, false}) {
        for (Case c : {Case{100, 1, 100, 1}, Case{125, 1, 0, 2}, Case{250, 2, 0, 3}, Case{374, 3, 374, 3},
                       Case{400, 3, 25, 4}}) {
            // Coins and level are set afresh for each case, so no case depends on the one before.
            data.SetCurrencyAmount(c.coins);
            ink ? data.SetInkUpgradeLevel(c.level) : data.SetIncomeUpgradeLevel(c.level);
            ink ? controller->OnUpgradeButtonClicked() : controller->OnIncomeButtonClicked();
            EXPECT_EQ(data.CurrencyAmount(), c.coinsAfter) << ink << " " << c.coins;
            EXPECT_EQ(ink ? data.InkUpgradeLevel() : data.IncomeUpgradeLevel(), c.levelAfter) << ink << " " << c.coins;
        }
    }
}

TEST_F(InkTest, RefreshErasesEveryCanvasAndRestoresFullInk) {
    level->CompleteCurrentGamePhase();
    for (BodyPartType b : {BodyPartType::Head, BodyPartType::RightLeg}) {
        // The silhouette of another body part will do here, since only the erasing matters and no
        // match is evaluated.
        Cover(*Canvas(b), *parts[0]->PaintingTexture, 50);
        Canvas(b)->SetIsPainted(true);
    }
    controller->SetInkAmount(120);
    controller->RefreshPaintableElements();
    EXPECT_EQ(controller->InkAmount(), 350.0f);
    for (auto& c : scene.canvases) {
        EXPECT_FALSE(c->IsPainted());
        // Pixel (0, 0) comes first in scan order, so the two canvases covered above had it set
        // before the refresh.
        EXPECT_EQ(c->GetPaintedTexture()->GetPixel32(0, 0).a, 0);
    }
}

class UnlockTest : public PaintingFixture {
protected:
    void SetUp() override {
        // Has to be filled before the base SetUp, which copies the map into the scene options.
        unlockLevels = {{BodyPartType::Head, 1},
                        {BodyPartType::LeftHand, 1},
                        {BodyPartType::RightHand, 2},
                        {BodyPartType::LeftLeg, 3},
                        {BodyPartType::RightLeg, 4}};
        PaintingFixture::SetUp();
    }
};

TEST_F(UnlockTest, UnlockedPartCountFollowsThePlayerLevel) {
    auto& data = PlayerData::Instance();
    // Level 1 opens Head and LeftHand, and each level up to 4 adds one more. Level 9 still gives
    // 5, because there are no further canvases.
    for (auto [playerLevel, count] : std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {9, 5}}) {
        data.SetPlayerLevel(playerLevel);
        EXPECT_EQ(controller->GetUnlockedPartCountByPlayer(), count) << playerLevel;
    }
}

TEST_F(UnlockTest, LockedCanvasGetsNoSilhouetteAndCannotBeSelectedByTouch) {
    level->CompleteCurrentGamePhase();
    EXPECT_TRUE(Canvas(BodyPartType::Head)->GetCurrentSkinPartData());
    EXPECT_FALSE(Canvas(BodyPartType::RightLeg)->GetCurrentSkinPartData());
    EXPECT_TRUE(Canvas(BodyPartType::RightLeg)->_lockedBgImage->ActiveSelf());
    Frames(2);  // the brain places the main camera at the board
    std::vector<BodyPartType> selected;
    // The event belongs to the class and not to one canvas, and the callback refers to a local
    // vector, so it is disconnected before the test ends.
    auto c = PaintableTriggerBehaviour::OnPaintableSelected.Subscribe(
        [&](PaintableElement* e) { selected.push_back(e->GetBodyPartType()); });
    // The locked canvas is touched first and an open one after it. The second touch proves that
    // touches do arrive, so the silence of the first means it was refused.
    Send(PointerPhase::Down, ScreenOf(BodyPartType::RightLeg, 0.5f, 0.5f));
    Send(PointerPhase::Up, ScreenOf(BodyPartType::RightLeg, 0.5f, 0.5f));
    Send(PointerPhase::Down, ScreenOf(BodyPartType::LeftHand, 0.5f, 0.5f));
    Send(PointerPhase::Up, ScreenOf(BodyPartType::LeftHand, 0.5f, 0.5f));
    c.Disconnect();
    EXPECT_EQ(selected, std::vector<BodyPartType>{BodyPartType::LeftHand});
}

TEST_F(UnlockTest, BelowEveryUnlockLevelNoCanvasCounts) {
    // A new player is still below level 2, so all canvases are locked and the count must reach
    // zero.
    for (auto& c : scene.canvases) c->_unlockLevel = 2;
    EXPECT_EQ(controller->GetUnlockedPartCountByPlayer(), 0);
}

class CameraTest : public PaintingFixture {};

TEST_F(CameraTest, ChangingTheCameraTwiceRunsOnlyTheSecondCallback) {
    level->CompleteCurrentGamePhase();
    Frames(3);
    auto* cameras = scene.cameras.Get();
    std::vector<std::string> ran;
    // This callback is still waiting for its camera move when the next change comes one frame
    // later; the new request must drop it.
    cameras->ChangePaintingCamera(BodyPartType::Head, [&] { ran.push_back("head"); });
    Frames(1);
    cameras->ChangePaintingCamera(BodyPartType::LeftLeg, [&] { ran.push_back("leg"); });
    // The cameras are switched within the call itself, before another frame runs. Only the newest
    // target may stay enabled.
    EXPECT_TRUE(cameras->_paintableCameras.At(BodyPartType::LeftLeg)->Enabled());
    EXPECT_FALSE(cameras->_paintableCameras.At(BodyPartType::Head)->Enabled());
    EXPECT_FALSE(cameras->_paintableCameras.At(BodyPartType::None)->Enabled());
    // Two seconds of frames give the move time to finish and a stale callback time to show up.
    Frames(120);
    EXPECT_EQ(ran, std::vector<std::string>{"leg"});

    // None has a camera of its own in the dictionary, and an empty callback is accepted.
    cameras->ChangePaintingCamera(BodyPartType::None, nullptr);
    Frames(120);
    EXPECT_TRUE(cameras->_paintableCameras.At(BodyPartType::None)->Enabled());
    for (BodyPartType b : BodyParts) EXPECT_FALSE(cameras->_paintableCameras.At(b)->Enabled());
}

// The reveal is shot from in front of the runner; the countdown cuts to behind it, looking down
// the track, without swinging through the runner on the way.
TEST_F(CameraTest, TheRevealFacesTheRunnerAndTheCountdownCutsBehindIt) {
    level->CompleteCurrentGamePhase();  // Painting
    Frames(3);
    auto* brain = platform::CameraBrain::Main();
    ASSERT_TRUE(brain);
    level->CompleteGamePhase(GamePhaseType::Painting);  // to PreparingToRun
    Frames(120);
    const platform::Vector3 runner = player->transform().Position();
    // A reference, so the checks after the cut read the new camera pose, while the runner's
    // position above is a copy.
    const platform::Transform& eye = brain->transform();
    EXPECT_EQ(brain->ActiveVirtualCamera(), scene.cameras.Get()->_playerPreparingToRunCamera.Get());
    // The reveal camera stands more than 3 units ahead of the runner on z and looks back towards
    // it, hence the negative forward z.
    EXPECT_GT(eye.Position().z, runner.z + 3);
    EXPECT_LT(eye.Forward().z, -0.5f);

    level->CompleteGamePhase(GamePhaseType::PreparingToRun);  // to CountDown
    // One frame is enough for a cut. A blend would still be running here, with the camera
    // somewhere between the two poses.
    Frames(1);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_LT(eye.Position().z, runner.z - 3);
    EXPECT_GT(eye.Forward().z, 0.5f);
}

}  // namespace painting_test

#include <fstream>

#include "game/trace/Trace.h"

namespace painting_test {

TEST_F(MatchTest, SilhouettesFollowTheLevelsMiniGamesAndEveryStepIsTraced) {
    const std::string tracePath = dir.String() + "/trace.jsonl";
    // Opened before the phase step, because the silhouettes are shown during that step.
    ASSERT_TRUE(game::Trace::Open(tracePath));
    level->CompleteCurrentGamePhase();  // Painting
    std::vector<MiniGameType> chosen;
    chosen.reserve(scene.canvases.size());
    // Fixture parts have a single bonus type, so the first entry tells which mini-game was drawn.
    for (auto& c : scene.canvases) chosen.push_back(c->GetCurrentSkinPartData()->BonusTypes.at(0));
    // Pool [Swim, Hit]: each pair of canvases in a row gets both, then the pool refills.
    EXPECT_NE(chosen[0], chosen[1]);
    EXPECT_NE(chosen[2], chosen[3]);
    // The fifth canvas has no partner to be compared with, so it is only checked to come from the
    // pool.
    for (MiniGameType t : chosen) EXPECT_TRUE(t == MiniGameType::Swim || t == MiniGameType::Hit);

    PaintableElement& head = *Canvas(BodyPartType::Head);
    Cover(head, *head.GetCurrentSkinPartData()->PaintingTexture, 150);
    head.SetIsPainted(true);
    level->CompleteCurrentGamePhase();  // PreparingToRun
    // Reveals are one second apart, so 1.1 s takes in the first and only one.
    engine.RunFor(1.1f);
    // Closed before reading, so that all lines are in the file.
    game::Trace::Close();

    std::ifstream in(tracePath);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    int shown = 0;
    nlohmann::json matched, revealed;
    for (auto& l : lines) {
        // The last event of each kind is kept, which is enough because just one canvas was
        // painted.
        if (l["event"] == "SilhouetteShown") ++shown;
        if (l["event"] == "PaintingMatched") matched = l;
        if (l["event"] == "SkinRevealed") revealed = l;
    }
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(matched["bodyPart"], "Head");
    EXPECT_EQ(matched["skinPart"], head.GetCurrentSkinPartData()->Name);
    EXPECT_EQ(matched["count"], 150);
    EXPECT_EQ(matched["total"], 200);
    EXPECT_EQ(revealed["bodyPart"], "Head");
    EXPECT_EQ(revealed["skinPart"], head.GetCurrentSkinPartData()->Name);
}

TEST(ImageDataTest, ListsTheSilhouetteColumnByColumnAndItsOffsetsInMemoryOrder) {
    platform::Texture2D silhouette(3, 2);
    // The pixels are set in mixed order so the result cannot simply echo it, and an alpha of 1
    // already counts as opaque.
    for (auto [x, y] : {std::pair{2, 1}, {0, 1}, {2, 0}, {1, 0}}) silhouette.SetPixel32(x, y, {0, 0, 0, 1});
    const auto data = Game::Scripts::Data::ImageData::FromTexture(silhouette);
    std::vector<std::pair<int, int>> pixels;
    for (const auto& p : data.Pixels) pixels.emplace_back(p.X(), p.Y());
    EXPECT_EQ(pixels, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 0}, {2, 1}}));
    // An offset is y * width + x, so (1,0), (2,0), (0,1) and (2,1) give 1, 2, 3 and 5. This list
    // runs row by row, so its indexes do not pair up with those of Pixels.
    EXPECT_EQ(data.Offsets, (std::vector<uint32_t>{1, 2, 3, 5}));
    platform::Texture2D painted(3, 2);
    painted.SetPixel32(0, 1, {0, 0, 0, 255});
    painted.SetPixel32(0, 0, {0, 0, 0, 255});  // outside the silhouette
    painted.SetPixel32(2, 1, {0, 0, 0, 255});
    // Only (0,1) and (2,1) are both painted and part of the silhouette.
    EXPECT_EQ(data.CountCovered(painted), 2);
}

}  // namespace painting_test
