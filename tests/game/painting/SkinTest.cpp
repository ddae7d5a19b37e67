/*
 * Tests how runners wear skins: bots dressed by the level, bonus counts, wheels, and the timed
 * reveal of the player's own painting. A bot gets its part objects from the catalogue when it is
 * made, so parts a test adds must be in the catalogue before that. Entering Painting dresses the
 * bots, while the player's runner changes only after Painting ends, one body part at a time. The
 * list helpers are tested on their own.
 */
#include "tests/game/painting/PaintingFixture.h"

#include "game/characters/WheelBehaviour.h"
#include "game/painting/ListExtensions.h"

namespace painting_test {

using Game::Scripts::Utils::ListExtensions;

class BotSkinTest : public PaintingFixture {
protected:
    CharacterSkinBehaviour& MakeBot() {
        auto& runner = platform::GameObject::Create("Bot");
        runner.AddComponent<BotBehaviour>();
        // This local hides the fixture's member of the same name, which remains the player's skin.
        auto& skin = game::AttachSkinParts(runner, catalogue, false, platform::Color::white());
        // Connected by hand so that the bot can ask how many canvases the player has unlocked.
        skin._paintingController = scene.controller;
        return skin;
    }
    // Counts catalogue parts only. Default parts live in a separate dictionary, so a bot in
    // defaults gives 0.
    static int VisibleSkinParts(const CharacterSkinBehaviour& s) {
        int n = 0;
        for (auto& p : s.SkinParts()) n += p.PartObject->ActiveSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(BotSkinTest, BotWearsOnlyDefaultsWhenThePlayerHasNoCanvasUnlocked) {
    // Above the level of a new player, so no canvas is open and the bot may not wear any catalogue
    // part.
    for (auto& c : scene.canvases) c->_unlockLevel = 5;
    auto& bot = MakeBot();
    level->CompleteCurrentGamePhase();
    EXPECT_EQ(VisibleSkinParts(bot), 0);
    for (auto& [type, object] : bot._defaultSkinPartDictionary) EXPECT_TRUE(object->ActiveSelf());
}

TEST_F(BotSkinTest, WithFiveCanvasesAtLeastThreeBodyPartsWearSkins) {
    auto& bot = MakeBot();
    // The choice of parts is random, so one lucky round would prove little.
    for (int round = 0; round < 20; ++round) {
        level->CompleteCurrentGamePhase();  // Painting (every catalogue body part has every type but Run)
        const int visible = VisibleSkinParts(bot);
        EXPECT_EQ(visible, 5) << round;
        // Four more steps finish the phase cycle, so the first step of the next round enters
        // Painting again.
        for (int i = 0; i < 4; ++i) level->CompleteCurrentGamePhase();
    }
    // The player's runner is not dressed by the bot rule.
    EXPECT_EQ(VisibleSkinParts(*skin), 0);
}

TEST_F(BotSkinTest, BonusCountsListATwiceListedTypeTwiceAndSkipHiddenParts) {
    auto swimmer = Part("DoubleSwim", BodyPartType::Head, {MiniGameType::Swim, MiniGameType::Swim}, Silhouette(10));
    // Added before MakeBot, which builds part objects only for entries already in the catalogue.
    catalogue.entries.push_back({swimmer, "box", platform::Color::white(), false});
    auto& bot = MakeBot();
    // Starts with nothing shown, so only the two parts below are counted.
    bot.ResetBodyParts();
    bot.ShowBodyPart(swimmer);
    bot.ShowBodyPart(parts[9]);  // LeftHand... index 9 = RightHand Climb
    auto values = bot.GetMiniGameBonusValues();
    // One part that lists Swim twice adds 2, not 1.
    EXPECT_EQ(values.At(MiniGameType::Swim), 2.0f);
    EXPECT_EQ(values.At(MiniGameType::Climb), 1.0f);
    // A type without a visible part has no key at all, so callers must test for the key before
    // they read it.
    EXPECT_FALSE(values.ContainsKey(MiniGameType::Hit));
    bot.HideBodyPart(BodyPartType::Head);
    EXPECT_FALSE(bot.GetMiniGameBonusValues().ContainsKey(MiniGameType::Swim));
    // Unknown data shows the default object of its body part.
    bot.ShowBodyPart(Part("Stranger", BodyPartType::Head, {}, Silhouette(1)));
    EXPECT_TRUE(bot._defaultSkinPartDictionary.At(BodyPartType::Head)->ActiveSelf());
}

TEST(ListExtensions, IndexOfIsByIdentityAndRandomPicksStayInRange) {
    // a and b are equal in value but have different addresses. A search by value would return 0
    // for &b, while identity gives 1.
    int a = 1, b = 1, c = 2;
    std::vector<int*> list{&a, &b};
    EXPECT_EQ(ListExtensions::IndexOf(list, &b), 1);
    EXPECT_EQ(ListExtensions::IndexOf(list, &c), -1);
    std::vector<int> values{0, 1, 2, 3, 4, 5};
    std::map<int, int> seen;
    // The lower bound is included and the upper one is not, so only 2 and 3 may appear. Each is
    // expected about 300 times in 600 picks, and 200 leaves ample room for chance.
    for (int i = 0; i < 600; ++i) ++seen[ListExtensions::GetRandomElement(values, 2, 4)];
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[2], 200);
    EXPECT_GT(seen[3], 200);
    // Only one element fits the condition, so the random pick has a fixed answer.
    EXPECT_EQ(ListExtensions::GetRandomElement<int>(values, [](const int& v) { return v == 5; }), 5);
}

class RevealTest : public PaintingFixture {};

TEST_F(RevealTest, RevealsComeOneSecondApartInRealTimeEvenInSlowMotion) {
    level->CompleteCurrentGamePhase();  // Painting
    PaintableElement& head = *Canvas(BodyPartType::Head);
    PaintableElement& leg = *Canvas(BodyPartType::LeftLeg);
    SkinPartDataPtr headPart = head.GetCurrentSkinPartData();
    Cover(head, *headPart->PaintingTexture, 200);
    head.SetIsPainted(true);
    leg.SetIsPainted(true);  // painted, matches nothing: its default part is revealed
    // At quarter speed, a wait of one second of game time would take four real seconds, so the
    // checks below would fail if the reveals followed game time.
    platform::Time::SetTimeScale(0.25f);
    level->CompleteCurrentGamePhase();  // PreparingToRun
    ASSERT_EQ(level->GamePhase(), GamePhaseType::PreparingToRun);

    // Looks for the object that belongs to the silhouette the head was given, which depends on the
    // random draw.
    auto headObject = [&] {
        for (auto& p : skin->SkinParts())
            if (p.Data == headPart) return p.PartObject.Get();
        return static_cast<platform::GameObject*>(nullptr);
    };
    auto& legDefault = *skin->_defaultSkinPartDictionary.At(BodyPartType::LeftLeg);
    auto& headPatch = painted->_paintedTextureDictionary.At(BodyPartType::Head)->gameObject();
    // The runner shows the player's painting right away.
    EXPECT_EQ(painted->_paintedTextureDictionary.At(BodyPartType::Head)->material().mainTexture->GetPixel32(0, 0).a,
              255);
    EXPECT_TRUE(skin->_defaultSkinPartDictionary.At(BodyPartType::RightHand)->ActiveSelf());

    // The checks at 0.95 s and 1.05 s enclose the first reveal at one second.
    engine.RunFor(0.95f);
    EXPECT_FALSE(headObject()->ActiveSelf());
    engine.RunFor(0.1f);  // 1.05 s of real time
    EXPECT_TRUE(headObject()->ActiveSelf());
    // The real part takes the place of the painted patch, so the two are not visible together.
    EXPECT_FALSE(headPatch.ActiveSelf());
    // The leg waits for its own turn a second later; until then its default part must not give the
    // result away.
    EXPECT_FALSE(legDefault.ActiveSelf());
    EXPECT_NE(engine.scene().Find("Smoke"), nullptr);
    engine.RunFor(1.0f);  // 2.05 s
    EXPECT_TRUE(legDefault.ActiveSelf());
    // The last reveal comes at 2 s and the closing wait is 3 s, so the countdown is due at 5 s.
    // The checks at 4.9 s and 5.05 s lie on either side of it.
    engine.RunFor(2.85f);  // 4.9 s
    EXPECT_EQ(level->GamePhase(), GamePhaseType::PreparingToRun);
    engine.RunFor(0.15f);  // 5.05 s: 3 s after the last reveal
    EXPECT_EQ(level->GamePhase(), GamePhaseType::CountDown);
}

TEST_F(RevealTest, NothingPaintedStartsTheCountdownAfterThreeSeconds) {
    level->CompleteCurrentGamePhase();
    // Ends Painting with all canvases blank, so there is nothing to reveal and the three-second
    // wait starts at once.
    level->CompleteCurrentGamePhase();
    for (BodyPartType b : BodyParts) EXPECT_TRUE(skin->_defaultSkinPartDictionary.At(b)->ActiveSelf());
    engine.RunFor(2.95f);
    EXPECT_EQ(level->GamePhase(), GamePhaseType::PreparingToRun);
    engine.RunFor(0.1f);
    EXPECT_EQ(level->GamePhase(), GamePhaseType::CountDown);
}

}  // namespace painting_test

namespace painting_test {

TEST_F(BotSkinTest, WheelPartSetsUsingWheelsAndResetStopsTheWheels) {
    auto wheel = Part("TestWheel", BodyPartType::LeftLeg, {MiniGameType::Run}, Silhouette(10));
    // The last field marks the entry as a wheel, which gives the bot a wheel behaviour when it is
    // made.
    catalogue.entries.push_back({wheel, "wheel", platform::Color::white(), true});
    auto& bot = MakeBot();
    // Stops the test before index 0 is used below. The fixture's other entries are plain boxes, so
    // this is the only wheel.
    ASSERT_EQ(bot._wheelBehaviours.size(), 1u);
    bot.ShowBodyPart(wheel);
    EXPECT_TRUE(bot.IsUsingWheels());
    // Showing the part only marks the wheels as in use; turning is switched on separately.
    bot.ToggleWheelRun(true);
    EXPECT_TRUE(bot._wheelBehaviours[0]->CanRotate);
    // A reset must clear both states, otherwise a hidden wheel would go on turning.
    bot.ResetBodyParts();
    EXPECT_FALSE(bot.IsUsingWheels());
    EXPECT_FALSE(bot._wheelBehaviours[0]->CanRotate);
}

}  // namespace painting_test
