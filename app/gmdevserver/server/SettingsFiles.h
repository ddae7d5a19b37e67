#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace gmdev {

// The two texts the handshake hands out: "gameSettings" (the game's backend switches) and
// "settings" (the remote settings). Both live as editable JSON files in the data folder.
class SettingsFiles {
public:
    static constexpr const char* GameSettingsFileName = "gameSettings.json";
    static constexpr const char* RemoteSettingsFileName = "settings.json";

    static nlohmann::ordered_json DefaultGameSettings();
    static nlohmann::ordered_json DefaultRemoteSettings();

    explicit SettingsFiles(std::filesystem::path dataDir);

    // Writes the defaults for any file that is missing.
    void EnsureDefaults() const;

    // The compact JSON text of each file, read on every call so edits apply without a restart.
    // Throws std::runtime_error naming the file when it is missing or not a JSON object.
    std::string GameSettingsText() const;
    std::string RemoteSettingsText() const;

    std::filesystem::path GameSettingsPath() const { return _dataDir / GameSettingsFileName; }
    std::filesystem::path RemoteSettingsPath() const { return _dataDir / RemoteSettingsFileName; }

private:
    std::filesystem::path _dataDir;
};

}  // namespace gmdev
