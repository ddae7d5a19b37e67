/*
 * Settles who the device and player are for the backend and keeps the lasting part of that in
 * Prefs. Construction fixes the device id, detects the first run and asks for the advertising id,
 * whose answer arrives through OnAdvertisingIdReceived. Device id, model, system and language are
 * cached in fields, while the advertising id, push token, flags and dates are read from Prefs at
 * each call. Dates go in through FormatLongDate and come back through ParseDate, so they keep the
 * day and lose the time.
 */
#include "kit/backend/ZepGmConfig.h"

#include <array>
#include <cctype>
#include <chrono>
#include <string>

#include "kit/backend/ValueText.h"
#include "kit/backend/ZepGm.h"
#include "kit/runtime/DeviceUtility.h"
#include "platform/app/Application.h"
#include "platform/core/ProcessState.h"
#include "platform/prefs/Prefs.h"

namespace ZephyrGM {

using platform::Prefs;
using ZephyrUtils::DateTime;
namespace chrono = std::chrono;

namespace {

// Fixed English names serve both writing and parsing, so a stored date stays readable whatever the
// device language is.
constexpr std::array<const char*, 12> MonthNames = {"January",   "February", "March",    "April",
                                                    "May",       "June",     "July",     "August",
                                                    "September", "October",  "November", "December"};

// The casts to unsigned char are needed because std::tolower is undefined for negative char
// values, which bytes above 127 can be.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

ZepGmConfig::ZepGmConfig(int32_t gameId, std::string secretKey)
    : _log("ZepGmConfig", ZephyrLog::DebugLevels::Debug), _gameId(gameId), _secretKey(std::move(secretKey)) {
    using ZephyrUtils::DeviceUtility;
    _deviceId = Prefs::GetString(DeviceIdKey, "");
    // Earlier versions stored the shared stand-in of machines without a machine id, which merged
    // all their players into one: such a device gets an id of its own.
    if (_deviceId.empty() || _deviceId == DeviceUtility::UnknownDeviceId) {
        // Asked for only when nothing usable is stored, then saved at once, so later runs find the
        // same id even if it was a random one.
        _deviceId = DeviceUtility::GetDeviceUniqueId();
        if (_deviceId == DeviceUtility::UnknownDeviceId) _deviceId = DeviceUtility::NewRandomDeviceId();
        Prefs::SetString(DeviceIdKey, _deviceId);
    }
    _language = platform::Application::SystemLanguage();
    _deviceModel = ZephyrUtils::DeviceUtility::GetDeviceModel();
    _deviceOs = ZephyrUtils::DeviceUtility::GetDeviceOs();

    // The presence of the key decides, not its value: the 0 written below is only a marker. The
    // launch date is written in that branch alone, so later runs leave the start of UserAge
    // untouched.
    if (Prefs::HasKey(IsFirstTimeKey)) {
        _isFirstSession = false;
    } else {
        _isFirstSession = true;
        Prefs::SetInt(IsFirstTimeKey, 0);
        WriteDate(InitialLaunchTimeKey, UtcNow());
    }

    platform::Application::RequestAdvertisingIdentifierAsync(
        [this](const std::string& id, bool trackingEnabled, const std::string& error) {
            OnAdvertisingIdReceived(id, trackingEnabled, error);
        });
}

void ZepGmConfig::OnAdvertisingIdReceived(const std::string& id, bool trackingEnabled, const std::string& error) {
    _log.Info("Advertising Id Received. Id: " + id + ", TrackingEnabled: " + (trackingEnabled ? "True" : "False"));
    // Set for an empty id too: the flag tells that the request was answered, not that there is an
    // id.
    _isAdvertisingIdReceived = true;
    // The all-zero id is what a device answers when tracking is limited: it is no id at all.
    if (id.empty() || id == ZeroAdvertisingId) {
        // Overwrites an id stored by an earlier run, and returns without raising the event.
        SetAdvertisingId("");
        return;
    }
    // Stored before the event is raised, so a handler can already read it through AdvertisingId().
    SetAdvertisingId(id);
    AdvertisingIdReceived().Raise();
}

int32_t ZepGmConfig::PlatformId() const {
    switch (platform::Application::Platform()) {
        case platform::RuntimePlatform::IPhonePlayer:
            return 1;
        case platform::RuntimePlatform::Android:
            return 2;
        default:
            return ZepGm::SimulatePlatform;
    }
}

// Finds the end of the leading number and parses just that part. "1.2.3" stops at the second dot
// and gives 1.2, "2." drops the bare dot and gives 2, "v1" has no leading digit and gives 0.
float ZepGmConfig::ParseClientVersion(std::string_view text) {
    size_t end = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end == 0) return 0.0f;
    if (end < text.size() && text[end] == '.') {
        size_t fraction = end + 1;
        while (fraction < text.size() && std::isdigit(static_cast<unsigned char>(text[fraction]))) ++fraction;
        // The dot is taken in only when at least one digit follows it.
        if (fraction > end + 1) end = fraction;
    }
    return ValueText::ParseFloat(text.substr(0, end)).value_or(0.0f);
}

float ZepGmConfig::ClientVersion() const { return ParseClientVersion(platform::Application::Version()); }

int32_t ZepGmConfig::WholeDaysBetween(DateTime from, DateTime now) {
    // Covers a device clock set back behind the stored date; without it the count would turn
    // negative.
    if (now <= from) return 0;
    return static_cast<int32_t>(chrono::duration_cast<chrono::days>(now - from).count());
}

// The stored launch date reads back as midnight UTC, so this counts UTC calendar days: first
// launched on the 17th at 23:00, the age is 1 from 00:00 on the 18th. A missing or unreadable date
// gives 0.
int32_t ZepGmConfig::UserAge() const { return WholeDaysBetween(ReadDate(InitialLaunchTimeKey), UtcNow()); }

DateTime ZepGmConfig::UtcNow() { return chrono::time_point_cast<chrono::milliseconds>(chrono::system_clock::now()); }

std::string ZepGmConfig::FormatLongDate(DateTime value) {
    // floor, not a truncating cast, so that a time before 1970 falls on its own day: noon on 31
    // December 1969 would otherwise become 1 January 1970.
    const chrono::year_month_day date{chrono::floor<chrono::days>(value)};
    const unsigned day = static_cast<unsigned>(date.day());
    std::string text;
    if (day < 10) text += '0';
    text += std::to_string(day);
    text += ' ';
    text += MonthNames[static_cast<unsigned>(date.month()) - 1];
    text += ' ';
    const int year = static_cast<int>(date.year());
    std::string yearText = std::to_string(year);
    while (yearText.size() < 4) yearText.insert(yearText.begin(), '0');
    text += yearText;
    return text;
}

// Reads day, month and year from left to right, each step moving i past what it took. Extra spaces
// are accepted before, between and after the parts; anything else left over makes the result
// empty.
std::optional<DateTime> ZepGmConfig::ParseDate(std::string_view text) {
    auto skipSpaces = [&](size_t& i) {
        while (i < text.size() && text[i] == ' ') ++i;
    };
    // Takes at most maxCount digits, which also keeps value far from overflow. A longer run leaves
    // a digit behind that the caller's next check rejects: "123 May 2024" reads day 12, then finds
    // '3' where a space must be.
    auto digits = [&](size_t& i, size_t maxCount) -> std::optional<int> {
        size_t start = i;
        int value = 0;
        while (i < text.size() && i - start < maxCount && std::isdigit(static_cast<unsigned char>(text[i])))
            value = value * 10 + (text[i++] - '0');
        if (i == start) return std::nullopt;
        return value;
    };
    size_t i = 0;
    skipSpaces(i);
    auto day = digits(i, 2);
    if (!day || i >= text.size() || text[i] != ' ') return std::nullopt;
    skipSpaces(i);
    size_t monthStart = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    const std::string_view monthText = text.substr(monthStart, i - monthStart);
    unsigned month = 0;
    for (unsigned m = 0; m < MonthNames.size() && month == 0; ++m) {
        const std::string_view full = MonthNames[m];
        // Only the full name or its first three letters match: "Dec" and "december" give 12,
        // "Dece" leaves month at 0 and is refused below.
        if (EqualsIgnoringCase(monthText, full) || EqualsIgnoringCase(monthText, full.substr(0, 3))) month = m + 1;
    }
    if (month == 0 || i >= text.size() || text[i] != ' ') return std::nullopt;
    skipSpaces(i);
    auto year = digits(i, 4);
    skipSpaces(i);
    if (!year || i != text.size() || *year < 1) return std::nullopt;
    const chrono::year_month_day date{chrono::year{*year}, chrono::month{month},
                                      chrono::day{static_cast<unsigned>(*day)}};
    // Refuses days the calendar lacks, such as 31 February, or 29 February outside a leap year.
    if (!date.ok()) return std::nullopt;
    return chrono::time_point_cast<chrono::milliseconds>(chrono::sys_days{date});
}

DateTime ZepGmConfig::ReadDate(const std::string& key) {
    if (!Prefs::HasKey(key)) return UtcNow();
    return ParseDate(Prefs::GetString(key, "")).value_or(UtcNow());
}

void ZepGmConfig::WriteDate(const std::string& key, DateTime value) { Prefs::SetString(key, FormatLongDate(value)); }

std::string ZepGmConfig::AdvertisingId() const { return Prefs::GetString(AdvertisingIdKey, ""); }
void ZepGmConfig::SetAdvertisingId(const std::string& value) { Prefs::SetString(AdvertisingIdKey, value); }
DateTime ZepGmConfig::LastActiveAt() const { return ReadDate(LastActiveAtKey); }
void ZepGmConfig::SetLastActiveAt(DateTime value) { WriteDate(LastActiveAtKey, value); }
// The flags are kept as 1 or 0, and a key never written reads as false.
bool ZepGmConfig::IsAdvertisingIdUpdated() const { return Prefs::GetInt(AdvertisingIdUpdatedKey, 0) == 1; }
void ZepGmConfig::SetIsAdvertisingIdUpdated(bool value) { Prefs::SetInt(AdvertisingIdUpdatedKey, value ? 1 : 0); }
bool ZepGmConfig::IsPushTokenSent() const { return Prefs::GetInt(IsPushTokenSentKey, 0) == 1; }
void ZepGmConfig::SetIsPushTokenSent(bool value) { Prefs::SetInt(IsPushTokenSentKey, value ? 1 : 0); }
std::string ZepGmConfig::SavedDeviceId() const { return Prefs::GetString(DeviceIdKey, ""); }
// Changes only the stored id. DeviceId() goes on returning the one cached at construction; the
// next ZepGmConfig built picks up the new one.
void ZepGmConfig::SetSavedDeviceId(const std::string& value) { Prefs::SetString(DeviceIdKey, value); }
std::string ZepGmConfig::PushToken() const { return Prefs::GetString(PushTokenKey, ""); }
void ZepGmConfig::SetPushToken(const std::string& value) { Prefs::SetString(PushTokenKey, value); }
bool ZepGmConfig::IsAttributionUpdated() const { return Prefs::GetInt(IsAttributionUpdatedKey, 0) == 1; }
void ZepGmConfig::SetIsAttributionUpdated(bool value) { Prefs::SetInt(IsAttributionUpdatedKey, value ? 1 : 0); }

platform::Event<>& ZepGmConfig::AdvertisingIdReceived() {
    static platform::StaticEvent<> event;
    return event;
}

}  // namespace ZephyrGM
