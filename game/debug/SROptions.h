#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/debugpanel/DebugOption.h"

// The game's developer options page, one shared container listed by the debug panel. Setters
// write straight through to the player data or the backend configuration and raise no change
// notification.
class SROptions : public platform::DebugOptionsContainer {
public:
    static const std::shared_ptr<SROptions>& Current();
    // Registers Current with the debug panel's options registry; run at application start-up.
    static void OnStartup();

    // "GamePlay"
    int32_t Coin() const;
    void SetCoin(int32_t value);
    std::string PlayerId() const;
    std::string ConnectedServer() const;
    int32_t Level() const;
    void SetLevel(int32_t value);
    // "AbTest"
    int32_t AbTestId() const;
    void SetAbTestId(int32_t value);
    int32_t AbTestGroup() const;
    void SetAbTestGroup(int32_t value);
    void UpdateAbTest();
    void ClearAbTest();
    // "AnalyticsTest"
    void SendStringAndIntParameter();
    void SendOnlyStringParameter();
    // "Leaderboard": the leagues of the open game-over panel's table, empty when it is not open.
    std::string LeagueData() const;
    int32_t League() const;
    void SetLeague(int32_t value);
    int32_t PositionInTheLeague() const;
    void SetPositionInTheLeague(int32_t value);
    // "Device Options"
    void ClearPreferences();

    std::vector<platform::DebugOption> Options() const override;
};
