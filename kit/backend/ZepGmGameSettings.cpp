/*
 * Reads the game's backend settings from JSON and merges a received set into the local one.
 * FromJson starts from defaults and overwrites what it finds in a usable form; CopyFrom then takes
 * over the received values, keeping local texts and the minimum version where the received ones
 * are empty or zero.
 */
#include "kit/backend/ZepGmGameSettings.h"

#include <cmath>
#include <limits>

#include "kit/backend/ValueText.h"
#include "kit/runtime/Json.h"

namespace ZephyrGM {

using ZephyrUtils::JsonValue;

ZepGmGameSettings::ZepGmGameSettings(std::string appStoreId_, bool legacyMarketingEnabled_, bool subscriptionEnabled_,
                                     bool persistentProgressEnabled_)
    : appStoreId(std::move(appStoreId_)),
      subscriptionEnabled(subscriptionEnabled_),
      legacyMarketingEnabled(legacyMarketingEnabled_),
      _persistentProgressEnabled(persistentProgressEnabled_) {}

namespace {

// A missing key or a value that is not a string leaves out at its default.
void ReadText(const JsonValue& object, const char* key, std::string& out) {
    if (const JsonValue* v = object.Find(key); v && v->IsString()) out = std::string(v->AsString());
}

// Accepts true and false as well as integers, where any value but 0 means true. Other types, even
// the text "true", leave the flag unchanged.
void ReadFlag(const JsonValue& object, const char* key, bool& out) {
    const JsonValue* v = object.Find(key);
    if (!v) return;
    if (v->IsBool())
        out = v->AsBool();
    else if (v->IsInt())
        out = v->AsInt() != 0;
}

// Takes a number or a number written as text. Unreadable text gives 0, which CopyFrom treats as no
// value.
void ReadFloat(const JsonValue& object, const char* key, float& out) {
    const JsonValue* v = object.Find(key);
    if (!v) return;
    if (v->IsNumber())
        out = static_cast<float>(v->AsDouble());
    else if (v->IsString())
        out = ValueText::ParseFloat(v->AsString()).value_or(0.0f);
}

}  // namespace

ZepGmGameSettings ZepGmGameSettings::FromJson(const JsonValue& object) {
    ZepGmGameSettings s;
    // Anything but an object yields the plain defaults instead of an error.
    if (!object.IsObject()) return s;
    ReadText(object, "adjustFirstOpenEvent", s.adjustFirstOpenEvent);
    ReadText(object, "adjustFirstLevelCompletedEvent", s.adjustFirstLevelCompletedEvent);
    ReadText(object, "adjustInterstitialAttemptEvent", s.adjustInterstitialAttemptEvent);
    ReadText(object, "adjustInterstitialShowEvent", s.adjustInterstitialShowEvent);
    ReadText(object, "adjustRewardedShowEvent", s.adjustRewardedShowEvent);
    ReadText(object, "adjustPaymentInitEvent", s.adjustPaymentInitEvent);
    ReadText(object, "adjustGiftEvent", s.adjustGiftEvent);
    ReadFloat(object, "minClientVersion", s.minClientVersion);
    ReadText(object, "appStoreId", s.appStoreId);
    ReadFlag(object, "trackProgress", s.trackProgress);
    ReadFlag(object, "pushEnabled", s.pushEnabled);
    ReadFlag(object, "liveTuneEnabled", s.liveTuneEnabled);
    ReadFlag(object, "subscriptionEnabled", s.subscriptionEnabled);
    ReadFlag(object, "leaderboardEnabled", s.leaderboardEnabled);
    ReadFlag(object, "legacyMarketingEnabled", s.legacyMarketingEnabled);
    ReadFlag(object, "PersistentProgressEnabled", s._persistentProgressEnabled);
    return s;
}

ZepGmGameSettings ZepGmGameSettings::FromJsonText(std::string_view text) {
    return FromJson(ZephyrUtils::Json::Deserialize(text));
}

void ZepGmGameSettings::CopyFrom(const ZepGmGameSettings& received) {
    // An empty text means nothing was received, so a local value such as the appStoreId given at
    // construction survives.
    auto text = [](std::string& current, const std::string& incoming) {
        if (!incoming.empty()) current = incoming;
    };
    text(adjustFirstOpenEvent, received.adjustFirstOpenEvent);
    text(adjustFirstLevelCompletedEvent, received.adjustFirstLevelCompletedEvent);
    text(adjustInterstitialAttemptEvent, received.adjustInterstitialAttemptEvent);
    text(adjustInterstitialShowEvent, received.adjustInterstitialShowEvent);
    text(adjustRewardedShowEvent, received.adjustRewardedShowEvent);
    text(adjustPaymentInitEvent, received.adjustPaymentInitEvent);
    text(adjustGiftEvent, received.adjustGiftEvent);
    // Zero means no minimum was received and keeps the current one, so a received set cannot reset
    // the minimum to 0.
    if (std::fabs(received.minClientVersion) > std::numeric_limits<float>::denorm_min())
        minClientVersion = received.minClientVersion;
    text(appStoreId, received.appStoreId);
    // Flags have no "not received" state: one absent from the JSON arrives as its default and
    // still replaces the current value. _persistentProgressEnabled is not among them and keeps its
    // local value.
    trackProgress = received.trackProgress;
    pushEnabled = received.pushEnabled;
    liveTuneEnabled = received.liveTuneEnabled;
    subscriptionEnabled = received.subscriptionEnabled;
    leaderboardEnabled = received.leaderboardEnabled;
    legacyMarketingEnabled = received.legacyMarketingEnabled;
}

}  // namespace ZephyrGM
