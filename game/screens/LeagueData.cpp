#include "game/screens/LeagueData.h"

#include "platform/scene/GameObject.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "game/config/Tuning.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

std::vector<LeagueData> LoadLeagues(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw game::ConfigError(path, "", "cannot be opened");
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw game::ConfigError(path, "", e.what());
    }
    if (!root.is_object() || !root.contains("leagues") || !root["leagues"].is_array() || root["leagues"].empty())
        throw game::ConfigError(path, "leagues", "expected a non-empty array");
    std::vector<LeagueData> leagues;
    const auto& list = root["leagues"];
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "leagues[" + std::to_string(i) + "]";
        const auto& item = list[i];
        auto integer = [&](const char* key, int min) {
            if (!item.is_object() || !item.contains(key) || !item[key].is_number_integer())
                throw game::ConfigError(path, at + "." + key, "expected an integer");
            int v = item[key].get<int>();
            if (v < min) throw game::ConfigError(path, at + "." + key, "must be at least " + std::to_string(min));
            return v;
        };
        LeagueData league;
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || item["name"].get<std::string>().empty())
            throw game::ConfigError(path, at + ".name", "expected a non-empty text");
        league.LeagueName = item["name"].get<std::string>();
        league.PlayerCount = integer("playerCount", 2);
        league.MINProgressAmount = integer("minProgress", 1);
        league.MAXProgressAmount = integer("maxProgress", 1);
        if (league.MAXProgressAmount < league.MINProgressAmount)
            throw game::ConfigError(path, at + ".maxProgress", "must not be below minProgress");
        leagues.push_back(std::move(league));
    }
    return leagues;
}

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
