/*
 * Plays the race level from its first phase to its outcome on a manual clock, and checks phase
 * order, who wins, the slowdown at the start of the run and how the level reads its track. The
 * fixture starts a game through LoopFixture, then records the static events of the level and the
 * confetti in lists that the tests compare. Tests move the level with AdvanceTo or a completion
 * call, report finishers by calling the level directly, and let time pass with RunFor. RunFor
 * counts real seconds, which go on while game time is slowed or frozen.
 */
#include <gtest/gtest.h>

#include "game/characters/BotBehaviour.h"
#include "game/characters/InputController.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/loop/ConfettiBehaviour.h"
#include "game/loop/GameController.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/time/Time.h"
#include "tests/game/loop/LoopFixture.h"

using namespace CpiTemplate::Game::Scripts::Behaviours;
using Game::Scripts::Behaviours::ConfettiBehaviour;
using Game::Scripts::Behaviours::LevelBehaviour;
using Game::Scripts::Controllers::GameController;
using platform::Time;

namespace {

class RaceLevel : public LoopFixture {
protected:
    // The base set-up must come first because it creates the engine and loads the tuning.
    // Subscribing after StartGame keeps anything raised during start-up out of the lists, so each
    // test begins with empty records and a level in Painting.
    void SetUp() override {
        LoopFixture::SetUp();
        Build();
        StartGame();
        _phases = VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([this](GamePhaseType p) { phases.push_back(p); });
        _finishers = VyxLevelBehaviour::SomeoneReachedFinish.Subscribe(
            [this](CharacterBehaviour* c) { finishers.push_back(c); });
        _completed = LevelBehaviour::Completed.Subscribe([this](bool success) { outcomes.push_back(success); });
        _confetti = ConfettiBehaviour::LaunchBegin.Subscribe([this] { ++confettiLaunches; });
    }
    PlayerBehaviour* Player() { return GameController::Instance()->PlayerBehaviour(); }
    BotBehaviour* Bot(size_t i) { return GameController::Instance()->BotBehaviours().at(i); }
    // The collider sits on the same object that marks the finish position.
    platform::BoxCollider* FinishTrigger() {
        return Level()->FinishTransform()->gameObject().GetComponent<platform::BoxCollider>();
    }

    // Filled by the subscriptions in the order the events are raised, so comparing a whole list
    // checks both order and count.
    std::vector<GamePhaseType> phases;
    std::vector<CharacterBehaviour*> finishers;
    std::vector<bool> outcomes;
    int confettiLaunches = 0;

private:
    // Declared after the lists on purpose: members are destroyed in reverse order, so the
    // callbacks are disconnected before the lists they write to are gone.
    platform::ScopedConnection _phases, _finishers, _completed, _confetti;
};

TEST_F(RaceLevel, PhasesAdvanceInOrderAndFinishedWrapsToPainting) {
    ASSERT_EQ(Level()->GamePhase(), GamePhaseType::Painting);
    // Four completions lead from Painting to Finished and the fifth wraps round. The initial
    // Painting is not in the list, since it was entered before the subscription.
    for (int i = 0; i < 5; ++i) Level()->CompleteCurrentGamePhase();
    EXPECT_EQ(phases,
              (std::vector<GamePhaseType>{GamePhaseType::PreparingToRun, GamePhaseType::CountDown,
                                          GamePhaseType::Running, GamePhaseType::Finished, GamePhaseType::Painting}));
}

TEST_F(RaceLevel, FinishTriggerIsArmedOnlyWhileRunning) {
    // Starts with the state before any completion, which gives six entries for five steps.
    std::vector<bool> armed{FinishTrigger()->Enabled()};
    for (int i = 0; i < 5; ++i) {
        Level()->CompleteCurrentGamePhase();
        armed.push_back(FinishTrigger()->Enabled());
    }
    // Painting, PreparingToRun, CountDown, Running, Finished, Painting.
    EXPECT_EQ(armed, (std::vector<bool>{false, false, false, true, false, false}));
}

TEST_F(RaceLevel, ABotFinishingFirstLosesWithoutConfettiOneRealSecondLater) {
    AdvanceTo(GamePhaseType::Running);
    // Drops the three phases that AdvanceTo went through, leaving just what the finish causes.
    phases.clear();
    Level()->OnSomeoneReachedFinish(Bot(1));
    Level()->OnSomeoneReachedFinish(Player());  // a second finisher is ignored
    EXPECT_EQ(phases, (std::vector<GamePhaseType>{GamePhaseType::Finished}));
    EXPECT_EQ(finishers, (std::vector<CharacterBehaviour*>{Bot(1)}));
    EXPECT_EQ(confettiLaunches, 0);
    // Frozen game time does not hold the outcome back.
    engine().RunFor(0.98f);
    // The outcome is due at 1 s: 0.98 s is just short of it, and the next 0.05 s brings the total
    // to 1.03 s.
    EXPECT_TRUE(outcomes.empty());
    engine().RunFor(0.05f);
    EXPECT_EQ(outcomes, (std::vector<bool>{false}));
    auto reached = Events("ReachedFinish");
    // Two finishes were reported but one is traced, so the ignored one leaves no entry either.
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(reached[0]["runner"], "Bot1");
    EXPECT_EQ(reached[0]["isPlayer"], false);
}

TEST_F(RaceLevel, ThePlayerFinishingFirstWinsWithConfetti) {
    AdvanceTo(GamePhaseType::Running);
    Level()->OnSomeoneReachedFinish(Player());
    EXPECT_EQ(confettiLaunches, 1);
    auto* confetti = scene.confetti->GetComponent<ConfettiBehaviour>();
    ASSERT_NE(confetti, nullptr);
    // Checked before any frame has run: the first batch starts within the call that reports the
    // finish.
    EXPECT_TRUE(confetti->_batches.at(0).Confettis.at(0)->IsPlaying());
    engine().RunFor(1.05f);
    EXPECT_EQ(outcomes, (std::vector<bool>{true}));
}

TEST_F(RaceLevel, AFinishOutsideTheRaceIsIgnoredOnceFinished) {
    AdvanceTo(GamePhaseType::Running);
    Level()->OnSomeoneReachedFinish(Player());
    // Lets the first outcome arrive, so the late finisher meets a race that is completely over.
    // The second wait gives a wrongly scheduled outcome time to show up.
    engine().RunFor(1.1f);
    Level()->OnSomeoneReachedFinish(Bot(0));
    engine().RunFor(1.1f);
    EXPECT_EQ(finishers.size(), 1u);
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(RaceLevel, TouchingDuringTheSlowdownRampsBackToTheInitialScale) {
    AdvanceTo(GamePhaseType::Running);
    engine().RunFor(0.3f);
    float atTouch = Time::timeScale();
    EXPECT_GT(atTouch, 0.5f);
    EXPECT_LT(atTouch, 1.0f);
    // The scale falls by 0.5 per real second, so after 0.3 s it is about 0.85.
    EXPECT_NEAR(atTouch, 1.0f - 0.5f * 0.3f, 0.03f);
    // Stands for the touch: ending the hint is what tells the level to resume.
    scene.tutorials.StopActive();
    engine().RunFrame(1.0f / 60);
    // The scale drops from about 0.85 to 0.5 and climbs back over half a second. One frame of 1/60
    // s is 1/30 of that time, which adds 0.5/30.
    EXPECT_NEAR(Time::timeScale(), 0.5f + 0.5f / 30, 0.02f);  // the ramp starts at 0.5
    engine().RunFor(0.25f);
    // About 0.27 s into the ramp gives roughly 0.77, inside the tolerance. Another 0.3 s passes
    // the half second, and the scale must then be exactly 1.
    EXPECT_NEAR(Time::timeScale(), 0.75f, 0.04f);
    engine().RunFor(0.3f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    engine().RunFor(1.0f);  // the earlier slowdown does not come back
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    auto changes = Events("TimeScale");
    ASSERT_FALSE(changes.empty());
    EXPECT_FLOAT_EQ(changes.back()["value"].get<float>(), 1.0f);
}

TEST_F(RaceLevel, WithoutATouchTheGameStandsStillFromOneSecondOn) {
    AdvanceTo(GamePhaseType::Running);
    engine().RunFor(0.95f);
    // Still sliding: 1 - 0.5 * 0.95 is about 0.53. At one second the scale does not slide on from
    // 0.5 but jumps to 0.
    EXPECT_GT(Time::timeScale(), 0.5f - 0.01f);
    engine().RunFor(0.1f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    double gameTime = Time::time();
    engine().RunFor(3.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Three real seconds pass without moving game time at all, hence the comparison with the value
    // taken before.
    EXPECT_DOUBLE_EQ(Time::time(), gameTime);
    scene.tutorials.StopActive();  // the first touch, however late
    engine().RunFor(0.55f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

// Records the hints asked for, and accepts them or not.
struct RecordingHints : platform::Object, Game::Scripts::ITutorialPlayer {
    explicit RecordingHints(bool accepts) : accepts(accepts) {}
    // Keeps the request as one line of text. The callback is stored only when the hint is
    // accepted, so a refused caller cannot be called back by mistake.
    bool Play(Game::Scripts::TutorialType type, std::function<void()> done, const std::string& text,
              float speed) override {
        asked.push_back(std::to_string(static_cast<int>(type)) + " " + text + " " + std::to_string(speed));
        if (accepts) finish = std::move(done);
        return accepts;
    }
    // Does nothing, so a test ends the hint itself by calling the stored callback.
    void StopActive() override {}
    bool accepts;
    std::vector<std::string> asked;
    std::function<void()> finish;
};

TEST_F(RaceLevel, SwerveHintIsAskedForWithItsText) {
    RecordingHints hints(true);
    // Must be swapped in before the race starts, because the level asks for its hint on entering
    // Running.
    Level()->_tutorials = &hints;
    AdvanceTo(GamePhaseType::Running);
    // The enum value, the text and the speed; std::to_string prints a float with six decimals.
    EXPECT_EQ(hints.asked, (std::vector<std::string>{"1 Swerve to Start 1.000000"}));
    // Goes past the one-second stop, so the callback has to bring the game back from a standstill.
    engine().RunFor(1.2f);
    ASSERT_TRUE(hints.finish);
    hints.finish();
    engine().RunFor(0.55f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(RaceLevel, ARefusedSwerveHintStillResumesAtThePlayersFirstTouch) {
    RecordingHints hints(false);
    Level()->_tutorials = &hints;
    AdvanceTo(GamePhaseType::Running);
    ASSERT_EQ(hints.asked.size(), 1u);
    // With no hint running the game still slows and stops, so something other than the hint's
    // callback must wake it: the level listens for the pointer itself.
    engine().RunFor(1.5f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Game::Scripts::Helpers::InputController::PointerDown.Raise({500, 500});
    engine().RunFor(0.55f);
    // A second ramp would drop the scale to 0.5 first, which the single frame after the next touch
    // would show.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    // Later touches of the race leave the restored scale alone.
    Game::Scripts::Helpers::InputController::PointerDown.Raise({500, 500});
    engine().RunFrame(1.0f / 60);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

// Each owner names the phase it ends: a late or repeated completion must not end the next one.
TEST_F(RaceLevel, ANamedCompletionEndsOnlyTheCurrentPhaseAndNeverTheRace) {
    platform::LogCapture log;
    EXPECT_TRUE(Level()->CompleteGamePhase(GamePhaseType::Painting));
    EXPECT_FALSE(Level()->CompleteGamePhase(GamePhaseType::Painting));  // a second press of run
    EXPECT_TRUE(Level()->CompleteGamePhase(GamePhaseType::PreparingToRun));
    EXPECT_TRUE(Level()->CompleteGamePhase(GamePhaseType::CountDown));
    // The countdown's second owner arriving late, twice.
    EXPECT_FALSE(Level()->CompleteGamePhase(GamePhaseType::CountDown));
    EXPECT_FALSE(Level()->CompleteGamePhase(GamePhaseType::CountDown));
    // Naming the current phase is not enough here: Running is refused even while it is the current
    // phase.
    EXPECT_FALSE(Level()->CompleteGamePhase(GamePhaseType::Running));
    EXPECT_FALSE(Level()->CompleteGamePhase(GamePhaseType::Finished));
    EXPECT_EQ(Level()->GamePhase(), GamePhaseType::Running);
    EXPECT_EQ(phases, (std::vector<GamePhaseType>{GamePhaseType::PreparingToRun, GamePhaseType::CountDown,
                                                  GamePhaseType::Running}));
    // CountDown was refused twice but is logged once, so repeats of the same refusal stay quiet.
    EXPECT_EQ(log.Count("ignoring a completion of CountDown during Running"), 1u);
    EXPECT_EQ(log.Count("ignoring a completion of Painting during PreparingToRun"), 1u);
    EXPECT_EQ(
        log.Count(
            "ignoring a completion of Running during Running: the race ends only when a runner reaches the finish"),
        1u);
    // Five calls were refused: Painting, CountDown twice, Running and Finished. The repeated
    // CountDown is not traced again, which leaves four.
    EXPECT_EQ(Events("PhaseCompletionIgnored").size(), 4u);
    // The finish still ends the race.
    Level()->OnSomeoneReachedFinish(Player());
    EXPECT_EQ(Level()->GamePhase(), GamePhaseType::Finished);
}

// A level built by code: its sections' tags give the mini-games in track order.
TEST_F(RaceLevel, MiniGamesAreListedOnceInTrackOrderAndSpawnPointsFillInOrder) {
    auto& root = platform::GameObject::Create("CodeLevel");
    // Kept inactive while tags, spawn points and sections are added, so the level becomes active
    // only once it is complete.
    root.SetActive(false);
    auto& level = root.AddComponent<VyxLevelBehaviour>();
    // Maps all five types although the track below uses three, which shows that the list comes
    // from the sections and not from this table.
    for (auto [type, tag] : {std::pair{MiniGameType::Swim, "Swim"},
                             {MiniGameType::Climb, "Climb"},
                             {MiniGameType::Run, "Run"},
                             {MiniGameType::Hit, "Hit"},
                             {MiniGameType::Lift, "Lift"}})
        level._miniGameTagDictionary[type] = tag;
    auto& spawn0 = platform::GameObject::Create("Spawn0", &root.transform());
    spawn0.transform().SetPosition({1, 0, 5});
    auto& spawn1 = platform::GameObject::Create("Spawn1", &root.transform());
    spawn1.transform().SetPosition({2, 0, 5});
    // Two points for three bots, so the last bot has none.
    level.SetBotSpawnPoints({&spawn0, &spawn1});
    auto& sections = platform::GameObject::Create("Sections", &root.transform());
    // Swim appears twice and Decor matches no mini-game, so five sections give Swim, Run, Hit.
    for (const char* tag : {"Swim", "Run", "Swim", "Decor", "Hit"})
        platform::GameObject::Create(tag, &sections.transform()).SetTag(tag);
    // A position no spawn point has, so that any move of this bot would be noticed.
    Bot(2)->transform().SetPosition({9, 9, 9});
    root.SetActive(true);
    level.Initialize({});
    EXPECT_EQ(level.MiniGameTypes,
              (std::vector<MiniGameType>{MiniGameType::Swim, MiniGameType::Run, MiniGameType::Hit}));
    EXPECT_EQ(Bot(0)->transform().Position(), (platform::Vector3{1, 0, 5}));
    EXPECT_EQ(Bot(1)->transform().Position(), (platform::Vector3{2, 0, 5}));
    EXPECT_EQ(Bot(2)->transform().Position(), (platform::Vector3{9, 9, 9}));  // no spawn point: stays
    EXPECT_EQ(level.GamePhase(), GamePhaseType::Painting);
}

// Uses the level that the fixture started, the one player level 1 gets from the shipped list, so
// this expectation depends on Meadow staying in that place.
TEST_F(RaceLevel, GeneratedLevelsListTheirMiniGamesInTrackOrder) {
    // Meadow: Run, Swim, Run, Hit, Run, Lift, Run.
    EXPECT_EQ(Level()->MiniGameTypes, (std::vector<MiniGameType>{MiniGameType::Run, MiniGameType::Swim,
                                                                 MiniGameType::Hit, MiniGameType::Lift}));
}

}  // namespace
