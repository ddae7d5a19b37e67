/*
 * Looks up flag sprites by country code and loads that table from a JSON file. Load runs
 * ReadFlags, whose failures are thrown, and Catching turns them into a failed Result. The
 * container is filled completely before it is handed out, so callers get a whole table or none.
 */
#include "game/screens/CountryFlagsContainer.h"

#include "platform/scene/GameObject.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "game/screens/ScreenAssets.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

std::shared_ptr<platform::Sprite> CountryFlagsContainer::GetFlag(const std::string& countryCode) const {
    std::string code = countryCode;
    if (code.empty()) {
        platform::Log::Error("Country Code is NULL or EMPTY!!!");
        code = "NaN";
    }
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // An entry holding a null sprite counts as missing and yields the default flag.
    if (const auto* flag = _flags.Find(code); flag && *flag) return *flag;
    return _defaultFlag;
}

std::string CountryFlagsContainer::GetRandomCountryCode() const {
    if (_flags.Empty()) return {};
    // Relies on Range leaving out its upper bound: with 3 flags the index must be 0, 1 or 2.
    int index = platform::Random::Range(0, static_cast<int>(_flags.Count()));
    return _flags.EntryAt(static_cast<size_t>(index)).first;
}

namespace {

std::shared_ptr<CountryFlagsContainer> ReadFlags(const std::string& path) {
    nlohmann::json root = ::Game::Scripts::UI::ScreenAssets::ReadJson(path).ValueOrFailure();
    // The contains test must come first: operator[] on a mutable object inserts a null for a
    // missing key.
    if (!root.is_object() || !root.contains("default") || !root["default"].is_string())
        throw platform::Failure::At(path, "default", "expected the default flag's file");
    if (!root.contains("flags") || !root["flags"].is_object() || root["flags"].empty())
        throw platform::Failure::At(path, "flags", "expected an object of country code to file");
    auto container = std::make_shared<CountryFlagsContainer>();
    container->_defaultFlag =
        ::Game::Scripts::UI::ScreenAssets::SpriteAt(root["default"].get<std::string>()).ValueOrFailure();
    for (const auto& [code, file] : root["flags"].items()) {
        if (!file.is_string()) throw platform::Failure::At(path, "flags." + code, "expected a file name");
        // Keys go in as the file spells them while GetFlag searches in lower case, so the file
        // must use lower-case codes.
        container->_flags[code] = ::Game::Scripts::UI::ScreenAssets::SpriteAt(file.get<std::string>()).ValueOrFailure();
    }
    return container;
}

}  // namespace

platform::Result<std::shared_ptr<CountryFlagsContainer>> CountryFlagsContainer::Load(const std::string& path) {
    return platform::Catching([&] { return ReadFlags(path); });
}

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
