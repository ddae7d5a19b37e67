/*
 * Supplies two JSON settings files, writing defaults where one is missing and reading the current
 * text on request. EnsureDefaults should run before the first read in a new data folder, since the
 * readers throw on a missing file. Nothing is cached: each read parses the file again, checks that
 * it holds an object and returns it in compact form.
 */
#include "app/gmdevserver/server/SettingsFiles.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gmdev {

namespace {

namespace fs = std::filesystem;

void WriteIfMissing(const fs::path& path, const nlohmann::ordered_json& content) {
    // An existing file is left alone even if its content is invalid, so edits are not overwritten.
    if (fs::exists(path)) return;
    // Written under another name and renamed, so a reader does not meet a half-written file. The
    // inner block closes the stream before the rename.
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        // Indented by two spaces because people edit these files.
        out << content.dump(2) << '\n';
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

std::string ReadObjectText(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::stringstream buffer;
    buffer << in.rdbuf();
    nlohmann::ordered_json value;
    try {
        // An empty file fails here too and is reported as invalid JSON. The ordered type keeps the
        // keys in the order of the file.
        value = nlohmann::ordered_json::parse(buffer.str());
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(path.string() + " is not valid JSON: " + error.what());
    }
    // A list or a bare number is valid JSON but is refused.
    if (!value.is_object()) throw std::runtime_error(path.string() + " must hold a JSON object");
    // Without an indent argument the text comes out on one line, whatever the layout of the file.
    return value.dump();
}

}  // namespace

nlohmann::ordered_json SettingsFiles::DefaultGameSettings() {
    // "appStoreId" is left out on purpose: an absent value keeps the game's own store id.
    return {
        {"adjustFirstOpenEvent", ""},
        {"adjustFirstLevelCompletedEvent", ""},
        {"adjustInterstitialAttemptEvent", ""},
        {"adjustInterstitialShowEvent", ""},
        {"adjustRewardedShowEvent", ""},
        {"adjustPaymentInitEvent", ""},
        {"adjustGiftEvent", ""},
        {"minClientVersion", 0},
        {"trackProgress", true},
        {"pushEnabled", false},
        {"liveTuneEnabled", true},
        {"subscriptionEnabled", false},
        {"leaderboardEnabled", false},
        {"legacyMarketingEnabled", false},
    };
}

nlohmann::ordered_json SettingsFiles::DefaultRemoteSettings() {
    // The library builds an object only because every entry is a pair starting with a string; one
    // entry of another shape would turn the whole value into an array.
    return {
        {"idfaAuthenticationOnInitialize", true},
        {"idfaAuthorizationInterval", 3},
        {"idfaAuthorizationInitialThreshold", 1},
        {"idfaAuthorizationEnabled", true},
        {"idfaAuthorizationWithCustomUi", false},
        {"idfaAuthorizationHeader",
         "<b><color=#02CE55>Allow now</color></b>, so you will not be distracted by random ads "
         "later!"},
        {"idfaAuthorizationDesc", "97% of users want to see tailored ads."},
    };
}

SettingsFiles::SettingsFiles(fs::path dataDir) : _dataDir(std::move(dataDir)) {}

void SettingsFiles::EnsureDefaults() const {
    // If this throws, the second file is not attempted.
    WriteIfMissing(GameSettingsPath(), DefaultGameSettings());
    WriteIfMissing(RemoteSettingsPath(), DefaultRemoteSettings());
}

std::string SettingsFiles::GameSettingsText() const { return ReadObjectText(GameSettingsPath()); }

std::string SettingsFiles::RemoteSettingsText() const { return ReadObjectText(RemoteSettingsPath()); }

}  // namespace gmdev
