/*
 * Gives fixed names to the key texts of the kit's own stats, so that code registering a stat and
 * code reading it agree on the spelling.
 */
#pragma once

namespace Plugins::KorStats::Models {

// Key names the kit reserves for its own stats.
struct StatKeys {
    // PlayerStats uses a stat's key unchanged as its preferences key. Changing a text here
    // therefore leaves the saved value under the old name, and the next start stores the default
    // under the new one.
    static constexpr const char* IsVip = "IsVip";
    // The constant's name and its text can differ, as here, so refer to the constant and don't
    // retype its name as a string. Each text must stay unique within the table.
    static constexpr const char* IsFirstSession = "FirstSession";
    static constexpr const char* IsAdsActive = "Ads";
    static constexpr const char* InitialLaunchTime = "InitialLaunchTime";
    static constexpr const char* SubscriptionEndDate = "SubsEndDate";
    static constexpr const char* LastActiveAt = "LastActiveAt";
    static constexpr const char* TotalPlayCount = "TotalPlayCount";
    static constexpr const char* TotalInterstitialCount = "TotalInterstitialCount";
    static constexpr const char* AdjustIdUpdated = "AdjustIdUpdated";
    static constexpr const char* GameStart = "GameStart";
    static constexpr const char* PushRegistered = "PushRegistered";
    static constexpr const char* PushSubscribed = "PushSubscribed";
    static constexpr const char* PushAsked = "PushAsked";
    static constexpr const char* PushToken = "PushToken";
    static constexpr const char* OneSignalId = "OneSignalId";
    static constexpr const char* PushTokenSent = "PushTokenSent";
    static constexpr const char* UnclaimedRewards = "UnclaimedRewards";
    static constexpr const char* ReceiptPrefKey = "Receipt";
    static constexpr const char* AdjustIdKey = "AdjustId";
    static constexpr const char* RateUsGiftExpireKey = "RateUsGift";
    static constexpr const char* AbTestId = "AbTestId";
    static constexpr const char* AbTestGroup = "AbTestGroup";
    static constexpr const char* RateUsShown = "RateUsShown";
    static constexpr const char* Vibration = "Vibration";
    static constexpr const char* Sound = "Sound";
};

}  // namespace Plugins::KorStats::Models
