#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/runtime/DateTimeExtensions.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"

namespace ZephyrGM {

// The identity of the game and the device as sent to the backend, with the values it keeps in
// the preferences store between runs.
class ZepGmConfig {
public:
    static constexpr const char* DeviceIdKey = "gmDeviceId";
    static constexpr const char* IsFirstTimeKey = "gmIsFirstTime";
    static constexpr const char* InitialLaunchTimeKey = "gmInitialLaunchTime";
    static constexpr const char* LastActiveAtKey = "gmLastActiveAt";
    static constexpr const char* AdvertisingIdKey = "gmAdvertisingId";
    static constexpr const char* AdvertisingIdUpdatedKey = "gmAdvertisingIdUpdated";
    static constexpr const char* IsPushTokenSentKey = "gmIsPushTokenSent";
    static constexpr const char* PushTokenKey = "gmPushToken";
    static constexpr const char* IsAttributionUpdatedKey = "gmIsAttributionUpdated";
    static constexpr const char* ZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";
    static constexpr const char* RefSource = "NotIntegrated";

    ZepGmConfig(int32_t gameId, std::string secretKey);
    ZepGmConfig(const ZepGmConfig&) = delete;
    ZepGmConfig& operator=(const ZepGmConfig&) = delete;

    int32_t GameId() const { return _gameId; }
    // Sent in every request; never logged.
    const std::string& SecretKey() const { return _secretKey; }
    const std::string& DeviceId() const { return _deviceId; }
    const std::string& DeviceModel() const { return _deviceModel; }
    const std::string& DeviceOs() const { return _deviceOs; }
    const std::string& Language() const { return _language; }
    bool IsFirstSession() const { return _isFirstSession; }
    bool IsAdvertisingIdReceived() const { return _isAdvertisingIdReceived; }
    // 1 on iOS, 2 on Android, else ZepGm::SimulatePlatform.
    int32_t PlatformId() const;
    static constexpr uint8_t Environment() { return 3; }
    // The application's version text read as one decimal number (1.3); a text such as "1.0.0"
    // reads as its leading number (1.0), one that does not start with a number as 0.
    float ClientVersion() const;
    // Whole days from the stored first-launch date to now (UTC).
    int32_t UserAge() const;

    int32_t AbTestId = 0;
    int32_t AbTestGroup = 0;

    std::string AdvertisingId() const;
    void SetAdvertisingId(const std::string& value);
    ZephyrUtils::DateTime LastActiveAt() const;
    void SetLastActiveAt(ZephyrUtils::DateTime value);
    bool IsAdvertisingIdUpdated() const;
    void SetIsAdvertisingIdUpdated(bool value);
    bool IsPushTokenSent() const;
    void SetIsPushTokenSent(bool value);
    std::string SavedDeviceId() const;
    void SetSavedDeviceId(const std::string& value);
    std::string PushToken() const;
    void SetPushToken(const std::string& value);
    bool IsAttributionUpdated() const;
    void SetIsAttributionUpdated(bool value);

    static std::string GetNonEmptyRefSource() { return RefSource; }

    // Raised when a real (non-zero) advertising id has been stored.
    static platform::Event<>& AdvertisingIdReceived();

    // Dates are kept as the British long date, "17 December 2024" (day of two digits).
    static std::string FormatLongDate(ZephyrUtils::DateTime value);
    // Reads "17 December 2024" (also a one-digit day or a short month name) as that day's
    // midnight UTC; none when the text is not such a date.
    static std::optional<ZephyrUtils::DateTime> ParseDate(std::string_view text);
    // The stored date under key; the current UTC time when missing or unreadable.
    static ZephyrUtils::DateTime ReadDate(const std::string& key);
    static void WriteDate(const std::string& key, ZephyrUtils::DateTime value);
    static ZephyrUtils::DateTime UtcNow();
    // Whole days (truncated) from `from` to `now`; 0 when `from` lies ahead.
    static int32_t WholeDaysBetween(ZephyrUtils::DateTime from, ZephyrUtils::DateTime now);
    // The leading decimal number of a version text.
    static float ParseClientVersion(std::string_view versionText);

private:
    void OnAdvertisingIdReceived(const std::string& id, bool trackingEnabled, const std::string& error);

    ZephyrLog::ZepLog _log;
    int32_t _gameId;
    std::string _secretKey;
    std::string _deviceId;
    std::string _deviceModel;
    std::string _deviceOs;
    std::string _language;
    bool _isFirstSession = false;
    bool _isAdvertisingIdReceived = false;
};

}  // namespace ZephyrGM
