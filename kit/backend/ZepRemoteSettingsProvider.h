#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "kit/backend/ValueText.h"
#include "kit/runtime/JsonValue.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"

namespace ZephyrGM {

// A source of remote settings: typed look-ups with defaults, and the moment it is ready, which
// opens the game's start-up gate.
class ZepRemoteSettingsProvider {
public:
    static constexpr const char* InitializationKey = "gmRemoteSettingsInitialization";

    ZepRemoteSettingsProvider();
    virtual ~ZepRemoteSettingsProvider();
    ZepRemoteSettingsProvider(const ZepRemoteSettingsProvider&) = delete;
    ZepRemoteSettingsProvider& operator=(const ZepRemoteSettingsProvider&) = delete;

    // Raised one physics step after a take-in (success flag of the take-in).
    platform::Event<bool>& Initialized() { return _initialized; }
    // Raised at each take-in, before Initialized.
    platform::Event<bool>& RemoteSettingsReceived() { return _remoteSettingsReceived; }

    // True one physics step after the first take-in; never reset.
    bool IsInitialized() const { return _isInitialized; }
    // The success flag of the latest take-in.
    bool IsRemoteSettingsReceived() const { return _isRemoteSettingsReceived; }

    // Runs action now when initialized, else once at the next Initialized (whatever its flag).
    platform::Connection DoAfterInitialized(std::function<void()> action);

    virtual bool HasKey(const std::string& key) = 0;
    virtual int32_t GetInt(const std::string& key, int32_t defaultValue) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue) = 0;
    virtual bool GetBool(const std::string& key, bool defaultValue) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    // The stored object itself when present (changes are seen by later look-ups), else a copy of
    // the default.
    virtual std::shared_ptr<ZephyrUtils::JsonObject> GetObject(const std::string& key,
                                                               const ZephyrUtils::JsonObject& defaultValue) = 0;
    // The elements that convert to T; a copy of the default when none does, nothing was
    // received, the key is absent or its value is not a list.
    template <typename T>
    std::vector<T> GetArray(const std::string& key, const std::vector<T>& defaultValue);

    // The standard conversion of one value to T (int32_t, int64_t, float, double, bool or text);
    // none when it does not convert.
    template <typename T>
    static std::optional<T> ConvertTo(const ZephyrUtils::JsonValue& value);

protected:
    // Records a take-in: sets the flag, raises RemoteSettingsReceived at once and Initialized one
    // physics step later (scaled time).
    void SetRemoteSettingsReceived(bool isSuccess);
    // The list under key, or null after logging why the default applies.
    virtual const ZephyrUtils::JsonList* ArrayFor(const std::string& key) = 0;

    ZephyrLog::ZepLog Log;

private:
    platform::Event<bool> _initialized;
    platform::Event<bool> _remoteSettingsReceived;
    bool _isInitialized = false;
    bool _isRemoteSettingsReceived = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

template <typename T>
std::vector<T> ZepRemoteSettingsProvider::GetArray(const std::string& key, const std::vector<T>& defaultValue) {
    const ZephyrUtils::JsonList* list = ArrayFor(key);
    if (!list) return defaultValue;
    std::vector<T> converted;
    for (const ZephyrUtils::JsonValue& element : *list)
        if (std::optional<T> value = ConvertTo<T>(element)) converted.push_back(std::move(*value));
    return converted.empty() ? defaultValue : converted;
}

template <typename T>
std::optional<T> ZepRemoteSettingsProvider::ConvertTo(const ZephyrUtils::JsonValue& value) {
    using ZephyrUtils::JsonType;
    if (value.IsNull()) return std::nullopt;
    if constexpr (std::is_same_v<T, std::string>) {
        return ValueText::Of(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (value.IsBool()) return value.AsBool();
        if (value.IsNumber()) return value.AsDouble() != 0.0;
        if (value.IsString()) return ValueText::ParseBool(value.AsString());
        return std::nullopt;
    } else if constexpr (std::is_integral_v<T>) {
        std::optional<int64_t> whole;
        if (value.IsBool())
            whole = value.AsBool() ? 1 : 0;
        else if (value.IsInt())
            whole = value.AsInt();
        else if (value.IsDouble()) {
            const double d = value.AsDouble();
            // Whole-number conversion of a fraction rounds half to even.
            if (std::isfinite(d) && std::fabs(d) < 9.2e18) whole = static_cast<int64_t>(std::nearbyint(d));
        } else if (value.IsString()) {
            whole = ValueText::ParseInt64(value.AsString());
        }
        if (!whole || *whole < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            *whole > static_cast<int64_t>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(*whole);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (value.IsBool()) return static_cast<T>(value.AsBool() ? 1 : 0);
        if (value.IsNumber()) return static_cast<T>(value.AsDouble());
        if (value.IsString()) {
            std::optional<double> d = ValueText::ParseDouble(value.AsString());
            if (d) return static_cast<T>(*d);
        }
        return std::nullopt;
    } else {
        static_assert(sizeof(T) == 0, "GetArray supports whole numbers, floats, bool and std::string");
    }
}

}  // namespace ZephyrGM
