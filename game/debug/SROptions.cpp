/*
 * Fills a debug panel page with options that read and change the running game. OnStartup registers
 * the shared container, and Options describes its entries with callbacks that lead back to the
 * accessors here. These forward to PlayerData for player values and to ZepDebugActions for the
 * server, test and analytics entries, so the container stores nothing itself. LeagueData works
 * differently: it builds its text from a panel found in the scene.
 */
#include "game/debug/SROptions.h"

#include "game/data/PlayerData.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/LeaderboardTableElement.h"
#include "kit/debug/ZepDebugActions.h"
#include "platform/debugpanel/DebugOptionsRegistry.h"
#include "platform/scene/Engine.h"

namespace {
using Game::Scripts::Models::PlayerData;
using ZephyrUtils::ZepDebugActions;

// Replaces the first "{0}", three characters long, with the number: "Min Progress: {0}" and 40
// give "Min Progress: 40". The pattern must contain the placeholder, because find would otherwise
// return npos and replace would throw std::out_of_range.
std::string Format(const char* pattern, int value) {
    std::string text = pattern;
    text.replace(text.find("{0}"), 3, std::to_string(value));
    return text;
}
}  // namespace

const std::shared_ptr<SROptions>& SROptions::Current() {
    // This static reference keeps the container alive until the process shuts down, which the
    // plain pointer captured in Options relies on.
    static const std::shared_ptr<SROptions> current = std::make_shared<SROptions>();
    return current;
}

void SROptions::OnStartup() { platform::DebugOptionsRegistry::AddContainer(Current()); }

int32_t SROptions::Coin() const { return PlayerData::Instance().CurrencyAmount(); }
// Goes through PlayerData, so a value entered before the stats store is initialised lands in the
// default table and is not persisted.
void SROptions::SetCoin(int32_t value) { PlayerData::Instance().SetCurrencyAmount(value); }
std::string SROptions::PlayerId() const { return ZepDebugActions::PlayerIdText(); }
std::string SROptions::ConnectedServer() const { return ZepDebugActions::ConnectedServerText(); }
int32_t SROptions::Level() const { return PlayerData::Instance().PlayerLevel(); }
void SROptions::SetLevel(int32_t value) { PlayerData::Instance().SetPlayerLevel(value); }

int32_t SROptions::AbTestId() const { return ZepDebugActions::AbTestId(); }
void SROptions::SetAbTestId(int32_t value) { ZepDebugActions::SetAbTestId(value); }
int32_t SROptions::AbTestGroup() const { return ZepDebugActions::AbTestGroup(); }
void SROptions::SetAbTestGroup(int32_t value) { ZepDebugActions::SetAbTestGroup(value); }
// Reads both numbers back through the getters and applies them as a pair, so enter the id and the
// group before running this action.
void SROptions::UpdateAbTest() { ZepDebugActions::UpdateAbTest(AbTestId(), AbTestGroup()); }
// Applies 0 and 0 directly, whatever id and group were entered before.
void SROptions::ClearAbTest() { ZepDebugActions::UpdateAbTest(0, 0); }

void SROptions::SendStringAndIntParameter() { ZepDebugActions::SendStringAndIntParameter(); }
void SROptions::SendOnlyStringParameter() { ZepDebugActions::SendOnlyStringParameter(); }

// Searches the scene again on each call, so the text follows the panel as it is now. A missing
// engine, panel or table gives an empty string.
std::string SROptions::LeagueData() const {
    platform::Engine* engine = platform::Engine::Current();
    // Only a panel that is open (active) counts, as a search by name finds only active objects.
    auto* panel = engine ? engine->scene().FindFirst<Game::ZephyrTemplates::UI::GameOverPanel>() : nullptr;
    // The type alone is not enough: the object must carry exactly this name, so renaming it in the
    // scene leaves this option empty.
    if (!panel || panel->gameObject().Name() != "GameOverPanel") return {};
    const auto* table = panel->LeaderboardTableElement();
    if (!table) return {};
    std::string text;
    for (const auto& league : table->LeagueData()) {
        text += "\nLeague Name: " + league.LeagueName;
        text += Format("\nTotal Competitors: {0}", league.PlayerCount);
        text += Format("\nMin Progress: {0}", league.MINProgressAmount);
        // The closing line break, together with the one that opens the next league's entry, leaves
        // a blank line between leagues.
        text += Format("\nMax Progress: {0}\n", league.MAXProgressAmount);
    }
    return text;
}

int32_t SROptions::League() const { return PlayerData::Instance().LeaderboardLeagueIndex(); }
// Entering -1 restores the stat's default, the state before a league is chosen.
void SROptions::SetLeague(int32_t value) { PlayerData::Instance().SetLeaderboardLeagueIndex(value); }
int32_t SROptions::PositionInTheLeague() const { return PlayerData::Instance().LeaderboardPosition(); }
void SROptions::SetPositionInTheLeague(int32_t value) { PlayerData::Instance().SetLeaderboardPosition(value); }

void SROptions::ClearPreferences() { ZepDebugActions::ClearPreferencesAndQuit(); }

// The setters are not const, so the constness of this method is cast away, which is valid because
// Current creates the container as a non-const object. Values are read when a callback runs, not
// while the list is built, so a list made earlier still reports current values.
std::vector<platform::DebugOption> SROptions::Options() const {
    using platform::DebugOption;
    // The panel holds the container alive; the options call back into it.
    SROptions* self = const_cast<SROptions*>(this);
    return {
        DebugOption::Integer(
            "Coin", "GamePlay", "Coin", [self] { return self->Coin(); }, [self](int32_t v) { self->SetCoin(v); }),
        DebugOption::Text("PlayerId", "GamePlay", "PlayerId", [self] { return self->PlayerId(); }),
        DebugOption::Text("ConnectedServer", "GamePlay", "ConnectedServer", [self] { return self->ConnectedServer(); }),
        DebugOption::Integer(
            "Level", "GamePlay", "Level", [self] { return self->Level(); }, [self](int32_t v) { self->SetLevel(v); }),
        DebugOption::Integer(
            "AbTestId", "AbTest", "ABTestId", [self] { return self->AbTestId(); },
            [self](int32_t v) { self->SetAbTestId(v); }, 4),
        DebugOption::Integer(
            "AbTestGroup", "AbTest", "ABTestGroup", [self] { return self->AbTestGroup(); },
            [self](int32_t v) { self->SetAbTestGroup(v); }, 5),
        DebugOption::Action(
            "UpdateAbTest", "AbTest", "Update AbTest", [self] { self->UpdateAbTest(); }, 6),
        DebugOption::Action(
            "ClearAbTest", "AbTest", "Clear AbTest", [self] { self->ClearAbTest(); }, 7),
        DebugOption::Action("SendStringAndIntParameter", "AnalyticsTest", "SendStringAndIntParameter",
                            [self] { self->SendStringAndIntParameter(); }),
        DebugOption::Action("SendOnlyStringParameter", "AnalyticsTest", "SendOnlyStringParameter",
                            [self] { self->SendOnlyStringParameter(); }),
        DebugOption::Text("LeagueData", "Leaderboard", "LeagueData", [self] { return self->LeagueData(); }),
        DebugOption::Integer(
            "League", "Leaderboard", "League", [self] { return self->League(); },
            [self](int32_t v) { self->SetLeague(v); }),
        DebugOption::Integer(
            "PositionInTheLeague", "Leaderboard", "PositionInTheLeague", [self] { return self->PositionInTheLeague(); },
            [self](int32_t v) { self->SetPositionInTheLeague(v); }),
        DebugOption::Action("ClearPreferences", "Device Options", "ClearPreferences",
                            [self] { self->ClearPreferences(); }),
    };
}
