/*
 * Reads the league list from a JSON file and checks it field by field, stopping at the first value
 * that breaks a rule. ReadLeagues reports a problem by throwing and LoadLeagues hands it on as a
 * failed result, so a caller never gets part of a list.
 */
#include "game/screens/LeagueData.h"

#include "platform/scene/GameObject.h"

#include "game/screens/ScreenAssets.h"

#include <nlohmann/json.hpp>

namespace CpiTemplate::ZephyrFakeLeaderboard {

namespace {

std::vector<LeagueData> ReadLeagues(const std::string& path) {
    nlohmann::json root = Game::Scripts::UI::ScreenAssets::ReadJson(path).ValueOrFailure();
    // The order of the tests matters: contains comes before root["leagues"], because indexing a
    // non-const object with a missing key would insert a null entry.
    if (!root.is_object() || !root.contains("leagues") || !root["leagues"].is_array() || root["leagues"].empty())
        throw platform::Failure::At(path, "leagues", "expected a non-empty array");
    std::vector<LeagueData> leagues;
    const auto& list = root["leagues"];
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "leagues[" + std::to_string(i) + "]";
        const auto& item = list[i];
        auto integer = [&](const char* key, int min) {
            // The item is const, so a missing key must be caught before item[key] is used. A value
            // written as 3.0 is rejected, since the library holds it as a float.
            if (!item.is_object() || !item.contains(key) || !item[key].is_number_integer())
                throw platform::Failure::At(path, at + "." + key, "expected an integer");
            int v = item[key].get<int>();
            if (v < min) throw platform::Failure::At(path, at + "." + key, "must be at least " + std::to_string(min));
            return v;
        };
        LeagueData league;
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
            item["name"].get<std::string>().empty())
            throw platform::Failure::At(path, at + ".name", "expected a non-empty text");
        league.LeagueName = item["name"].get<std::string>();
        // With fewer than 2 the player would enter the league already on rank 1.
        league.PlayerCount = integer("playerCount", 2);
        league.MINProgressAmount = integer("minProgress", 1);
        league.MAXProgressAmount = integer("maxProgress", 1);
        // Equal bounds are accepted and give the same gain after every level.
        if (league.MAXProgressAmount < league.MINProgressAmount)
            throw platform::Failure::At(path, at + ".maxProgress", "must not be below minProgress");
        leagues.push_back(std::move(league));
    }
    return leagues;
}

}  // namespace

platform::Result<std::vector<LeagueData>> LoadLeagues(const std::string& path) {
    return platform::Catching([&] { return ReadLeagues(path); });
}

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
