#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kit/backend/GameSettings.h"
#include "platform/core/Result.h"

namespace ZephyrGM {

// What the game needs to reach the backend, read from a JSON settings file merged over the
// built-in defaults. The defaults reach a local gm-dev-server started from the same folder.
struct GmSettings {
    static constexpr const char* SecretKeyEnvironmentVariable = "INKSTRIDE_GM_SECRET_KEY";

    // "trackerUrl": the backend base URL, an HTTPS URL ending in "/tracker".
    std::string TrackerUrl = "https://127.0.0.1:8443/tracker";
    // "gameId": the game's id at the backend.
    int32_t GameId = 1001;
    // "secretKey": the game's shared secret; the environment variable wins over the file.
    // The default is the local development server's key, accepted only for a tracker on a
    // loopback address.
    std::string SecretKey = "inkstride-dev-secret";
    // "caBundle": a PEM file trusted besides the system store (empty: system store only). A
    // relative path in a file is taken from the file's folder; the default from the working folder.
    std::string CaBundle = "gm-dev-data/cert.pem";
    // "bundleId", "version": the application's identity as sent to the backend.
    std::string BundleId = "com.inkstride.game";
    std::string Version = "1.0";
    // "advertisingId": the desktop has no advertising id unless one is given here.
    std::optional<std::string> AdvertisingId;
    // "appStoreId", "persistentProgressEnabled", "subscriptionEnabled", "legacyMarketingEnabled".
    GameSettings Game;
    // "handshakeTimeout", "handshakeRetryTimeout": seconds of the first and later attempts.
    int HandshakeTimeoutSeconds = 5;
    int HandshakeRetryTimeoutSeconds = 10;
    // "progressTimeout": seconds a progress report may take.
    int ProgressTimeoutSeconds = 30;

    // Where SecretKey came from, for messages that must not show it: "default", "file",
    // "environment".
    std::string SecretKeySource = "default";
};

// The settings, or a failure naming the file and the key.
using GmSettingsResult = platform::Result<GmSettings>;

// Reads a settings file (empty path: the defaults alone) and applies the environment. Keys
// of the rest of the program are left alone; a backend key of the wrong type or an invalid
// tracker URL is refused. The error text never holds the secret key.
GmSettingsResult LoadSettings(const std::string& path);
// The same from a JSON text; baseDir resolves a relative "caBundle".
GmSettingsResult ParseSettings(const std::string& jsonText, const std::string& baseDir, const std::string& origin);

// The settings the backend controller takes by default; the built-in defaults until set.
const GmSettings& CurrentSettings();
// Stores settings as current and hands them to the platform: the application's identity, the
// advertising id and the web client's CA bundle. Returns false (logged) when the CA bundle
// cannot be read; the rest is applied anyway.
bool ApplySettings(const GmSettings& settings);

}  // namespace ZephyrGM
