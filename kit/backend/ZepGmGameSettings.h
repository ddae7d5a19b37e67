#pragma once

#include <string>
#include <string_view>

#include "kit/runtime/JsonValue.h"

namespace ZephyrGM {

// The game settings as the backend hands them out in the handshake answer, and the rule that
// merges a received copy into the current one.
class ZepGmGameSettings {
public:
    // Every text empty, every number 0, every flag false.
    ZepGmGameSettings() = default;
    ZepGmGameSettings(std::string appStoreId, bool legacyMarketingEnabled, bool subscriptionEnabled,
                      bool persistentProgressEnabled);

    // Reads the keys of a received JSON object; a missing key keeps its empty value, a value of
    // another type reads as empty as well.
    static ZepGmGameSettings FromJson(const ZephyrUtils::JsonValue& object);
    static ZepGmGameSettings FromJsonText(std::string_view text);

    // Texts replace the current ones only when received non-empty, minClientVersion only when
    // not zero; the six switches are always copied; PersistentProgressEnabled never.
    void CopyFrom(const ZepGmGameSettings& received);

    const std::string& AdjustFirstOpenEventToken() const { return adjustFirstOpenEvent; }
    const std::string& AdjustFirstLevelCompletedEvent() const { return adjustFirstLevelCompletedEvent; }
    const std::string& AdjustInterstitialAttemptEvent() const { return adjustInterstitialAttemptEvent; }
    const std::string& AdjustInterstitialShowEvent() const { return adjustInterstitialShowEvent; }
    const std::string& AdjustRewardedShowEvent() const { return adjustRewardedShowEvent; }
    const std::string& AdjustPaymentInitEventToken() const { return adjustPaymentInitEvent; }
    const std::string& AdjustGiftEventToken() const { return adjustGiftEvent; }
    float MinClientVersion() const { return minClientVersion; }
    const std::string& AppStoreId() const { return appStoreId; }
    bool TrackProgress() const { return trackProgress; }
    bool PushEnabled() const { return pushEnabled; }
    bool LiveTuneEnabled() const { return liveTuneEnabled; }
    bool SubscriptionEnabled() const { return subscriptionEnabled; }
    bool LeaderboardEnabled() const { return leaderboardEnabled; }
    bool LegacyMarketingEnabled() const { return legacyMarketingEnabled; }
    bool PersistentProgressEnabled() const { return _persistentProgressEnabled; }

    // Fields under their JSON keys, in the answer's order.
    std::string adjustFirstOpenEvent;
    std::string adjustFirstLevelCompletedEvent;
    std::string adjustInterstitialAttemptEvent;
    std::string adjustInterstitialShowEvent;
    std::string adjustRewardedShowEvent;
    std::string adjustPaymentInitEvent;
    std::string adjustGiftEvent;
    float minClientVersion = 0.0f;
    std::string appStoreId;
    bool trackProgress = false;
    bool pushEnabled = false;
    bool liveTuneEnabled = false;
    bool subscriptionEnabled = false;
    bool leaderboardEnabled = false;
    bool legacyMarketingEnabled = false;

private:
    // JSON key "PersistentProgressEnabled"; read from received JSON but never merged.
    bool _persistentProgressEnabled = false;
};

}  // namespace ZephyrGM
