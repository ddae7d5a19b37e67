#pragma once

#include <memory>
#include <string>

#include "kit/backend/ZepGmGameSettings.h"
#include "kit/backend/ZepRemoteSettingsProvider.h"
#include "kit/runtime/JsonValue.h"
#include "platform/core/Event.h"

namespace ZephyrGM {

// The backend's remote settings: taken from the handshake answer, kept on the device under
// "settings" for offline starts, and served as typed look-ups.
class ZepGmRemoteSettings : public ZepRemoteSettingsProvider {
public:
    static constexpr const char* SettingsKey = "settings";

    // Subscribes to the backend's Initialized and StatusChanged events.
    ZepGmRemoteSettings();
    ~ZepGmRemoteSettings() override;

    bool HasKey(const std::string& key) override;
    int32_t GetInt(const std::string& key, int32_t defaultValue) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    bool GetBool(const std::string& key, bool defaultValue) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    std::shared_ptr<ZephyrUtils::JsonObject> GetObject(const std::string& key,
                                                       const ZephyrUtils::JsonObject& defaultValue) override;

    // The settings in force, shared by every provider; replaced as a whole at each take-in.
    static const ZephyrUtils::JsonObject& Settings();
    // Empties the shared settings (a fresh run inside one process).
    static void ResetSettings();

    // Serves the stored settings (or reports none): the path taken when the backend cannot be
    // reached.
    void InitializeInOfflineMode();

protected:
    const ZephyrUtils::JsonList* ArrayFor(const std::string& key) override;

private:
    void KorGmOnInitialized(const ZephyrUtils::JsonObject& parameters, const ZepGmGameSettings& gameSettings);
    void KorGmOnStatusChanged(int status);
    // The value under key after the received check; null when absent or nothing was received.
    const ZephyrUtils::JsonValue* Received(const std::string& key, bool& received);
    static void TakeIn(const std::string& settingsText);

    platform::ScopedConnection _initializedConnection;
    platform::ScopedConnection _statusConnection;
};

}  // namespace ZephyrGM
