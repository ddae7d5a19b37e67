/*
 * Keeps one JSON object of settings for the whole process and answers typed look-ups from it. A
 * provider listens for the handshake answer, whose settings replace that object and are written to
 * prefs, and for a status saying the backend is out of reach, which loads the copy in prefs
 * instead. Both paths end by setting the received flag. Look-ups test that flag first, and while
 * it is false they log an error and find nothing, so the caller's default applies.
 */
#include "kit/backend/ZepGmRemoteSettings.h"

#include "kit/backend/ValueText.h"
#include "kit/backend/ZepGm.h"
#include "kit/runtime/Json.h"
#include "platform/core/ProcessState.h"
#include "platform/prefs/Prefs.h"

namespace ZephyrGM {

using ZephyrUtils::JsonList;
using ZephyrUtils::JsonObject;
using ZephyrUtils::JsonValue;

namespace {

constexpr const char* NotReceived = "KorRemoteSettings did NOT received!";

// Held by a shared pointer so an object handed out by GetObject outlives a later take-in.
std::shared_ptr<JsonValue>& SharedSettings() {
    static std::shared_ptr<JsonValue> settings = std::make_shared<JsonValue>(JsonObject());
    static platform::ResetEntry reset([] { settings = std::make_shared<JsonValue>(JsonObject()); });
    return settings;
}

}  // namespace

ZepGmRemoteSettings::ZepGmRemoteSettings() {
    _initializedConnection =
        ZepGm::Initialized().Subscribe([this](const JsonObject& parameters, const ZepGmGameSettings& gameSettings) {
            KorGmOnInitialized(parameters, gameSettings);
        });
    _statusConnection = ZepGm::StatusChanged().Subscribe(
        [this](ZepGm::InitializationStatus status) { KorGmOnStatusChanged(static_cast<int>(status)); });
}

ZepGmRemoteSettings::~ZepGmRemoteSettings() = default;

// The reference points into the current document, so it must not be kept across a TakeIn or
// ResetSettings, which may free it.
const JsonObject& ZepGmRemoteSettings::Settings() { return SharedSettings()->AsObject(); }

void ZepGmRemoteSettings::ResetSettings() { SharedSettings() = std::make_shared<JsonValue>(JsonObject()); }

void ZepGmRemoteSettings::TakeIn(const std::string& settingsText) {
    JsonValue parsed = ZephyrUtils::Json::Deserialize(settingsText);
    // Swapping in a new document instead of editing the old one leaves objects already handed out
    // unchanged. A parsed value of another kind, such as a list, becomes an empty object, so that
    // AsObject in Settings meets an object.
    SharedSettings() = std::make_shared<JsonValue>(parsed.IsObject() ? std::move(parsed) : JsonValue(JsonObject()));
}

void ZepGmRemoteSettings::KorGmOnInitialized(const JsonObject& parameters, const ZepGmGameSettings&) {
    // Both subscriptions end here, so a later failure status cannot put the stored copy back over
    // fresh settings.
    _initializedConnection.Disconnect();
    _statusConnection.Disconnect();
    const JsonValue* settings = parameters.Find(SettingsKey);
    if (!settings) {
        Log.Debug("Server did NOT return any RemoteSettings");
        InitializeInOfflineMode();
        return;
    }
    const std::string text = ValueText::Of(*settings);
    TakeIn(text);
    platform::Prefs::SetString(SettingsKey, text);
    SetRemoteSettingsReceived(true);
}

void ZepGmRemoteSettings::KorGmOnStatusChanged(int status) {
    const auto value = static_cast<ZepGm::InitializationStatus>(status);
    if (value != ZepGm::InitializationStatus::WaitingToConnectInternet && value != ZepGm::InitializationStatus::Failed)
        return;
    // Only the status subscription ends: a handshake that succeeds later still reaches
    // KorGmOnInitialized and replaces the stored settings.
    _statusConnection.Disconnect();
    InitializeInOfflineMode();
}

void ZepGmRemoteSettings::InitializeInOfflineMode() {
    if (platform::Prefs::HasKey(SettingsKey)) {
        TakeIn(platform::Prefs::GetString(SettingsKey, ""));
        SetRemoteSettingsReceived(true);
    } else {
        SetRemoteSettingsReceived(false);
    }
}

const JsonValue* ZepGmRemoteSettings::Received(const std::string& key, bool& received) {
    received = IsRemoteSettingsReceived();
    if (!received) {
        Log.Error(NotReceived);
        return nullptr;
    }
    return SharedSettings()->Find(key);
}

bool ZepGmRemoteSettings::HasKey(const std::string& key) {
    bool received = false;
    return Received(key, received) != nullptr;
}

int32_t ZepGmRemoteSettings::GetInt(const std::string& key, int32_t defaultValue) {
    bool received = false;
    const JsonValue* value = Received(key, received);
    if (!value) return defaultValue;
    // The default covers a missing key or settings not received. A value that is there but cannot
    // be parsed gives 0: with a default of 5, the text "abc" yields 0, not 5.
    return ValueText::ParseInt32(ValueText::Of(*value)).value_or(0);
}

float ZepGmRemoteSettings::GetFloat(const std::string& key, float defaultValue) {
    bool received = false;
    const JsonValue* value = Received(key, received);
    if (!value) return defaultValue;
    return ValueText::ParseFloat(ValueText::Of(*value)).value_or(0.0f);
}

bool ZepGmRemoteSettings::GetBool(const std::string& key, bool defaultValue) {
    bool received = false;
    const JsonValue* value = Received(key, received);
    if (!value) return defaultValue;
    return ValueText::ParseBool(ValueText::Of(*value)).value_or(false);
}

std::string ZepGmRemoteSettings::GetString(const std::string& key, const std::string& defaultValue) {
    bool received = false;
    const JsonValue* value = Received(key, received);
    if (!value) return defaultValue;
    return ValueText::Of(*value);
}

std::shared_ptr<JsonObject> ZepGmRemoteSettings::GetObject(const std::string& key, const JsonObject& defaultValue) {
    if (!IsRemoteSettingsReceived()) {
        Log.Error(NotReceived);
        return std::make_shared<JsonObject>(defaultValue);
    }
    std::shared_ptr<JsonValue> owner = SharedSettings();
    JsonValue* value = owner->GetObject()->Find(key);
    // The returned pointer shares ownership of the whole document but points at the nested object,
    // so it stays valid after a swap. It is not a copy: a change made through it shows in later
    // look-ups on the same document.
    if (value && value->IsObject()) return std::shared_ptr<JsonObject>(owner, value->GetObject());
    return std::make_shared<JsonObject>(defaultValue);
}

const JsonList* ZepGmRemoteSettings::ArrayFor(const std::string& key) {
    bool received = false;
    const JsonValue* value = Received(key, received);
    if (!value) return nullptr;
    if (!value->IsList()) {
        Log.Error("Incoming object is NOT list!!!!");
        return nullptr;
    }
    // The list is lent without ownership, unlike the result of GetObject, so use it before the
    // next swap.
    return &value->AsList();
}

}  // namespace ZephyrGM
