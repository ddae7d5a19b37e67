/*
 * Checks the debug options from their declaration to their effect on the game. The tests read them
 * through the container or the registry, and change them by calling setters or by sending pointer
 * input to the panel. In both cases the value lands in the player data, which the coin counter
 * follows on screen. Tests that need real screens build them before registering the options, and
 * then step the engine so that panel changes can finish.
 */
#include <gmock/gmock.h>

#include "game/debug/SROptions.h"
#include "game/loop/GameOverPanelParams.h"
#include "game/screens/CurrencyElement.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/LeaderboardTableElement.h"
#include "kit/backend/ZepGm.h"
#include "platform/debugpanel/DebugOptionsRegistry.h"
#include "platform/debugpanel/DebugPanel.h"
#include "platform/input/Input.h"
#include "tests/game/screens/ScreensFixture.h"

namespace {

using Game::Scripts::Models::PlayerData;
using platform::DebugOptionKind;
using platform::DebugOptionsRegistry;

class SROptionsTest : public ScreensFixture {
protected:
    // Calls the option's text getter, so the result is the value at this moment. An unknown
    // option, or one without such a getter, gives a marker like "<missing LeagueData>", which
    // cannot be confused with an empty text, a valid answer in these tests.
    static std::string Text(const std::string& name) {
        auto option = DebugOptionsRegistry::Find(name);
        return option && option->GetText ? option->GetText() : "<missing " + name + ">";
    }
};

// One expected option. Actions count as not writable, just like read-only texts, because the flag
// is compared with IsReadOnly.
struct Row {
    const char* name;
    DebugOptionKind kind;
    bool writable;
    const char* category;
    const char* label;
    int sort;
};

TEST_F(SROptionsTest, TheContainerDeclaresEveryMemberWithItsCategoryLabelAndSort) {
    // Rows are compared by position, so the order of declaration is checked as well. Name and
    // label are separate: lookups use "AbTestId" while the panel shows "ABTestId".
    const Row expected[] = {
        {"Coin", DebugOptionKind::Integer, true, "GamePlay", "Coin", 0},
        {"PlayerId", DebugOptionKind::Text, false, "GamePlay", "PlayerId", 0},
        {"ConnectedServer", DebugOptionKind::Text, false, "GamePlay", "ConnectedServer", 0},
        {"Level", DebugOptionKind::Integer, true, "GamePlay", "Level", 0},
        {"AbTestId", DebugOptionKind::Integer, true, "AbTest", "ABTestId", 4},
        {"AbTestGroup", DebugOptionKind::Integer, true, "AbTest", "ABTestGroup", 5},
        {"UpdateAbTest", DebugOptionKind::Action, false, "AbTest", "Update AbTest", 6},
        {"ClearAbTest", DebugOptionKind::Action, false, "AbTest", "Clear AbTest", 7},
        {"SendStringAndIntParameter", DebugOptionKind::Action, false, "AnalyticsTest", "SendStringAndIntParameter", 0},
        {"SendOnlyStringParameter", DebugOptionKind::Action, false, "AnalyticsTest", "SendOnlyStringParameter", 0},
        {"LeagueData", DebugOptionKind::Text, false, "Leaderboard", "LeagueData", 0},
        {"League", DebugOptionKind::Integer, true, "Leaderboard", "League", 0},
        {"PositionInTheLeague", DebugOptionKind::Integer, true, "Leaderboard", "PositionInTheLeague", 0},
        {"ClearPreferences", DebugOptionKind::Action, false, "Device Options", "ClearPreferences", 0},
    };
    auto options = SROptions::Current()->Options();
    // Must stop the test on a mismatch, because the loop below uses the same index for the
    // expected rows and would run past them if there were more options.
    ASSERT_EQ(options.size(), std::size(expected));
    for (size_t i = 0; i < options.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(options[i].Name, expected[i].name);
        EXPECT_EQ(options[i].Kind, expected[i].kind);
        EXPECT_EQ(!options[i].IsReadOnly(), expected[i].writable);
        EXPECT_EQ(options[i].Category, expected[i].category);
        EXPECT_EQ(options[i].Label, expected[i].label);
        EXPECT_EQ(options[i].Sort, expected[i].sort);
    }

    // Starting up twice must leave one container, or each option would be listed more than once.
    SROptions::OnStartup();
    SROptions::OnStartup();
    ASSERT_EQ(DebugOptionsRegistry::Containers().size(), 1u);
    // Sections follow the order in which their categories are first declared, not the alphabet:
    // "GamePlay" comes before "AbTest".
    std::vector<std::string> categories;
    for (auto& s : DebugOptionsRegistry::Sections()) categories.push_back(s.Category);
    EXPECT_THAT(categories,
                ::testing::ElementsAre("GamePlay", "AbTest", "AnalyticsTest", "Leaderboard", "Device Options"));
}

TEST_F(SROptionsTest, ValuesWriteStraightThroughToThePlayerData) {
    SROptions& o = *SROptions::Current();
    int notices = 0;
    platform::ScopedConnection c = o.PropertyChanged.Subscribe([&](const std::string&) { ++notices; });
    o.SetLevel(7);
    o.SetLeague(2);
    o.SetPositionInTheLeague(40);
    EXPECT_EQ(PlayerData::Instance().PlayerLevel(), 7);
    EXPECT_EQ(PlayerData::Instance().LeaderboardLeagueIndex(), 2);
    EXPECT_EQ(PlayerData::Instance().LeaderboardPosition(), 40);
    EXPECT_EQ(o.Level(), 7);
    EXPECT_EQ(notices, 0) << "the setters raise no change notification";
    SROptions::OnStartup();
    EXPECT_EQ(Text("PlayerId"), "Not Initialized yet.");
}

TEST_F(SROptionsTest, LeagueDataDescribesTheLeaguesOnlyWhileTheGameOverPanelIsOpen) {
    Build();
    SROptions::OnStartup();
    EXPECT_EQ(Text("LeagueData"), "") << "never opened";

    panels->ChangePanel(std::make_shared<Game::Scripts::GameOverPanelParams>(true, 120, [] {}));
    // Changing panels takes time, so frames have to run before the text is read, here and after
    // the panel is closed again.
    engine().RunFor(0.7f);
    const auto& leagues = screens.leaderboard.Get()->LeagueData();
    // Without leagues the expected text would be empty, the same as for a closed panel, and the
    // comparison would prove nothing.
    ASSERT_FALSE(leagues.empty());
    // Built from the leaderboard's own data, so this fixes the format but not the league values.
    // Each entry begins and ends with a line break, which leaves a blank line between two leagues.
    std::string expected;
    for (const auto& l : leagues)
        expected += "\nLeague Name: " + l.LeagueName + "\nTotal Competitors: " + std::to_string(l.PlayerCount) +
                    "\nMin Progress: " + std::to_string(l.MINProgressAmount) +
                    "\nMax Progress: " + std::to_string(l.MAXProgressAmount) + "\n";
    EXPECT_EQ(Text("LeagueData"), expected);

    panels->ChangePanel("InGamePanel");
    engine().RunFor(0.5f);
    EXPECT_EQ(Text("LeagueData"), "") << "closed again";
}

TEST_F(SROptionsTest, EditingCoinInThePanelMovesTheCoinCounter) {
    Build();
    SROptions::OnStartup();
    PlayerData::Instance().SetCurrencyAmount(50);
    panels->ChangePanel("InGamePanel");
    engine().RunFor(2.0f);
    auto* counter = screens.hudCoins.Get();
    ASSERT_TRUE(counter);
    ASSERT_EQ(counter->CurrentCoin(), 50);

    platform::DebugPanel panel;
    platform::UiDrawList list;
    // Stands in for a drawn frame without a renderer: the engine steps first, then the panel's
    // list is rebuilt from empty, since AppendDrawList adds to what is already there.
    auto frame = [&] {
        engine().RunFrame(1 / 60.f);
        list.Clear();
        panel.AppendDrawList(list);
    };
    // Injected input takes effect in the frame that follows, so each sample is followed by one.
    platform::Input::Inject(platform::KeySample{platform::KeyCode::F1, true});
    frame();
    ASSERT_TRUE(panel.IsOpen());
    // A step button is found by the option's name, a dot and its step.
    auto plus = panel.WidgetRect("Coin.+100");
    ASSERT_TRUE(plus);
    using platform::PointerPhase;
    // The click is spread over three frames, so that moving, pressing and releasing are each seen
    // in a frame of their own.
    platform::Input::Inject(platform::PointerSample{PointerPhase::Move, plus->center(), 0});
    frame();
    platform::Input::Inject(platform::PointerSample{PointerPhase::Down, plus->center(), 0});
    frame();
    platform::Input::Inject(platform::PointerSample{PointerPhase::Up, plus->center(), 0});
    frame();
    // The click adds 100 to the 50 set above, and the data holds the sum as soon as the button is
    // released.
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 150);
    // 180 frames are three seconds, enough for the counter on screen to catch up with the data.
    for (int i = 0; i < 180; ++i) frame();
    EXPECT_EQ(counter->CurrentCoin(), 150);
}

}  // namespace
