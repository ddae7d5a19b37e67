/*
 * Checks how the client identifies itself and where its configuration comes from: stored device id
 * and launch date, advertising id, request fields, store link, game settings, server return codes
 * and the settings file. ConfigTest works on a preferences store that is new for each test, so a
 * second ZepGmConfig on the same store plays the part of a later run. SettingsFileTest writes a
 * JSON file to a temporary folder and loads it, with the secret's environment variable removed
 * beforehand. The remaining tests call plain functions and need no engine.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>

#include "kit/backend/GmSettings.h"
#include "kit/backend/SecretRedaction.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmConfig.h"
#include "kit/backend/ZepGmGameSettings.h"
#include "kit/backend/ZepGmHelper.h"
#include "kit/runtime/DeviceUtility.h"
#include "tests/kit/backend/BackendFixture.h"

namespace backendtest {
namespace {

using ::testing::ElementsAre;
using ZephyrGM::ZepGm;
using ZephyrGM::ZepGmConfig;
using ZephyrGM::ZepGmGameSettings;
namespace chrono = std::chrono;

// Gives midnight UTC of the date in the millisecond precision that DateTime uses, so results can
// be compared exactly.
ZephyrUtils::DateTime Day(int y, unsigned m, unsigned d) {
    return chrono::time_point_cast<chrono::milliseconds>(chrono::sys_days{chrono::year{y} / m / d});
}

using ConfigTest = BackendTest;

TEST_F(ConfigTest, FirstRunWritesItsMarkersAndALaterRunCountsDays) {
    {
        ZepGmConfig first(1001, "s");
        EXPECT_TRUE(first.IsFirstSession());
        // The fallback -1 tells a missing marker from a stored 0. The marker already reads 0 while
        // the object still reports a first session, so the answer must not be taken from the store
        // again later.
        EXPECT_EQ(platform::Prefs::GetInt("gmIsFirstTime", -1), 0);
        EXPECT_EQ(platform::Prefs::GetString("gmInitialLaunchTime"),
                  ZepGmConfig::FormatLongDate(ZepGmConfig::UtcNow()));
        EXPECT_EQ(first.UserAge(), 0);
        EXPECT_FALSE(first.DeviceId().empty());
        EXPECT_EQ(platform::Prefs::GetString("gmDeviceId"), first.DeviceId());
    }
    platform::Prefs::SetString("gmDeviceId", "stored-device");
    // The date is stored without its time of day, so the age depends on the hour. At 15:00 the
    // stored day is 10 days back and gives 10; at 00:30 the extra hour reaches into the day before
    // and gives 11. Hence the range below.
    ZepGmConfig::WriteDate("gmInitialLaunchTime", ZepGmConfig::UtcNow() - chrono::hours(24 * 10 + 1));
    ZepGmConfig second(1001, "s");
    EXPECT_FALSE(second.IsFirstSession());
    EXPECT_EQ(second.DeviceId(), "stored-device");
    EXPECT_GE(second.UserAge(), 10);
    EXPECT_LE(second.UserAge(), 11);

    // The age is worked out from the store at each call: the same object sees the changed text,
    // and an unreadable date counts as 0 days.
    platform::Prefs::SetString("gmInitialLaunchTime", "not a date");
    EXPECT_EQ(second.UserAge(), 0);
}

TEST_F(ConfigTest, TheSharedUnknownDeviceIdIsReplacedByAnIdOfThisDevice) {
    // The placeholder counts as no id although it is a non-empty text; otherwise devices that
    // stored it would look like one and the same device.
    platform::Prefs::SetString("gmDeviceId", "unknown-device");
    std::string id;
    {
        ZepGmConfig config(1001, "s");
        id = config.DeviceId();
    }
    EXPECT_NE(id, "unknown-device");
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(platform::Prefs::GetString("gmDeviceId"), id);
    // A further object must take over the stored replacement. Making a new id each time would turn
    // every run into a new device.
    EXPECT_EQ(ZepGmConfig(1001, "s").DeviceId(), id);  // kept
    // Random where there is no machine id: two such devices never share one.
    EXPECT_NE(ZephyrUtils::DeviceUtility::NewRandomDeviceId(), ZephyrUtils::DeviceUtility::NewRandomDeviceId());
}

TEST_F(ConfigTest, BritishLongDatesRoundTrip) {
    // The time of day is dropped, and a one-digit day is written with a leading zero, as in the
    // next check.
    EXPECT_EQ(ZepGmConfig::FormatLongDate(Day(2024, 12, 17) + chrono::hours(15)), "17 December 2024");
    EXPECT_EQ(ZepGmConfig::FormatLongDate(Day(2025, 3, 7)), "07 March 2025");
    EXPECT_EQ(ZepGmConfig::ParseDate("17 December 2024"), Day(2024, 12, 17));
    // Parsing is more lenient than formatting: a day without the zero and a short month name are
    // accepted.
    EXPECT_EQ(ZepGmConfig::ParseDate("7 Mar 2025"), Day(2025, 3, 7));
    // A day that the month does not have is refused, not carried over into March.
    EXPECT_FALSE(ZepGmConfig::ParseDate("31 February 2024"));
    EXPECT_FALSE(ZepGmConfig::ParseDate("2024-12-17"));
    EXPECT_FALSE(ZepGmConfig::ParseDate(""));
    // One millisecond short of ten days counts as 9, since only completed days are counted.
    EXPECT_EQ(ZepGmConfig::WholeDaysBetween(Day(2024, 12, 17), Day(2024, 12, 27) - chrono::milliseconds(1)), 9);
}

TEST_F(ConfigTest, ZeroAdvertisingIdIsNoId) {
    int raised = 0;
    // The signal is static while the handler refers to a local counter, so the connection has to
    // end with this test.
    platform::ScopedConnection heard = ZepGmConfig::AdvertisingIdReceived().Subscribe([&] { ++raised; });
    platform::Application::SetAdvertisingId(std::string(ZepGmConfig::ZeroAdvertisingId));
    ZepGmConfig zero(1, "s");
    // Received means that the platform has answered, not that the id can be used: an all-zero
    // answer sets the flag but leaves the id empty and raises no event.
    EXPECT_TRUE(zero.IsAdvertisingIdReceived());
    EXPECT_EQ(zero.AdvertisingId(), "");
    EXPECT_EQ(raised, 0);

    platform::Application::SetAdvertisingId(std::string("6d92078a-8246-4ba4-ae5b-76104861e7dc"));
    ZepGmConfig real(1, "s");
    EXPECT_EQ(real.AdvertisingId(), "6d92078a-8246-4ba4-ae5b-76104861e7dc");
    EXPECT_EQ(raised, 1);
}

TEST_F(ConfigTest, ClientVersionAndPlatform) {
    EXPECT_FLOAT_EQ(ZepGmConfig::ParseClientVersion("1.3"), 1.3f);
    // Further parts after the second are ignored, so "1.0.0" reads as 1.0. Text without a number
    // gives 0 and not an error.
    EXPECT_FLOAT_EQ(ZepGmConfig::ParseClientVersion("1.0.0"), 1.0f);
    EXPECT_FLOAT_EQ(ZepGmConfig::ParseClientVersion("2"), 2.0f);
    EXPECT_FLOAT_EQ(ZepGmConfig::ParseClientVersion("beta"), 0.0f);
    ZepGmConfig config(1, "s");
    // The override is set after the config was built and still takes effect, so the platform is
    // looked up when asked for.
    ZepGm::SimulatePlatform = 7;
    EXPECT_EQ(config.PlatformId(), 7);
    EXPECT_EQ(ZepGmConfig::GetNonEmptyRefSource(), "NotIntegrated");
}

TEST_F(ConfigTest, CreateRequestStartsWithTheGameIdentityInOrder) {
    // The config must be stored even when no handshake starts, because CreateRequest takes the key
    // and game id from it.
    ZepGm::Initialize(std::make_shared<ZepGmConfig>(0, "k&y"));  // game id 0: stored, nothing started
    auto form = ZepGm::CreateRequest();
    ASSERT_EQ(form.Count(), 3u);
    EXPECT_EQ(form.Fields()[0], (platform::WebForm::Field{"clientApiVersion", "1.2"}));
    // The form holds the raw text: the & in the key is not yet encoded here.
    EXPECT_EQ(form.Fields()[1], (platform::WebForm::Field{"secretKey", "k&y"}));
    EXPECT_EQ(form.Fields()[2], (platform::WebForm::Field{"gameId", "0"}));
}

TEST_F(ConfigTest, StorePageUrlEncodesTheStoreId) {
    ZepGm::GameSettings.appStoreId = "123/../x?y";
    // The slashes become %2F and the question mark %3F, so an id sent by the backend stays one
    // path segment and cannot add a path or a query of its own.
    EXPECT_EQ(ZepGm::StorePageUrl(), "https://apps.apple.com/app/id123%2F..%2Fx%3Fy");
    std::string opened;
    // The replacement opener just records the URL, so the test launches no browser.
    platform::Application::SetUrlOpener([&](const std::string& url) {
        opened = url;
        return true;
    });
    ZepGm::GameSettings.appStoreId = "1234";
    ZepGm::OpenStorePage();
    EXPECT_EQ(opened, "https://apps.apple.com/app/id1234");
}

TEST(GameSettingsTest, CopyFromMergesTextsWhenPresentAndAlwaysTakesTheSwitches) {
    ZepGmGameSettings current("local-store", true, true, true);
    current.trackProgress = true;
    current.minClientVersion = 1.2f;
    current.adjustGiftEvent = "gift";

    // The empty text and the version 0 count as absent, so "gift" and 1.2 survive the merge.
    current.CopyFrom(ZepGmGameSettings::FromJsonText(
        R"({"adjustGiftEvent":"","minClientVersion":0,"liveTuneEnabled":true,"PersistentProgressEnabled":false})"));
    EXPECT_EQ(current.AppStoreId(), "local-store");
    EXPECT_EQ(current.AdjustGiftEventToken(), "gift");
    EXPECT_FLOAT_EQ(current.MinClientVersion(), 1.2f);
    // trackProgress was true and is not in the JSON, yet it ends up false: for this switch a
    // missing key means off, not "keep the old value".
    EXPECT_FALSE(current.TrackProgress());
    EXPECT_FALSE(current.LegacyMarketingEnabled());
    EXPECT_TRUE(current.LiveTuneEnabled());
    EXPECT_TRUE(current.PersistentProgressEnabled());

    // Now the texts and the version carry real values, so they replace the local ones.
    current.CopyFrom(ZepGmGameSettings::FromJsonText(
        R"({"appStoreId":"remote","minClientVersion":1.5,"adjustFirstOpenEvent":"tok"})"));
    EXPECT_EQ(current.AppStoreId(), "remote");
    EXPECT_FLOAT_EQ(current.MinClientVersion(), 1.5f);
    EXPECT_EQ(current.AdjustFirstOpenEventToken(), "tok");
}

TEST(ServerResultTest, AcceptsOnlyReturnCodeZero) {
    // There is no fixture here, so the test captures the log and turns on the kit's debug mode
    // itself.
    platform::LogCapture logs;
    ZephyrLog::ZepLog::IsDebugModeOn = true;
    // hasResult is separate from accepted because a refused answer can still hand over its parsed
    // object. A null logged means that no line at all may be written.
    struct Case {
        const char* response;
        bool accepted;
        bool hasResult;
        const char* logged;
    };
    // A code of 0 is accepted as a number or as text. The text "x" is logged as 0 but still
    // refused, so the number alone does not decide. A missing code is reported as -1, and input
    // that is no JSON object gives no result.
    const Case cases[] = {
        {R"({"ServerReturnCode":0,"a":1})", true, true, nullptr},
        {R"({"ServerReturnCode":"0"})", true, true, nullptr},
        {R"({"ServerReturnCode":1})", false, true,
         R"(Server Error! ServerReturnCode: 1 result["ServerReturnCode"] = 1)"},
        {R"({"ServerReturnCode":"x"})", false, true,
         R"(Server Error! ServerReturnCode: 0 result["ServerReturnCode"] = x)"},
        {R"({"other":1})", false, true, "Server Error! ServerReturnCode: -1"},
        {"<html>", false, false, "Server Error! ServerReturnCode: -1"},
        {"[0]", false, false, "Server Error! ServerReturnCode: -1"},
    };
    for (const Case& c : cases) {
        // Without this, an error line from an earlier case could satisfy a later one.
        logs.Clear();
        std::optional<ZephyrUtils::JsonObject> result;
        EXPECT_EQ(ZephyrGM::ZepGmHelper::GetServerResult(c.response, result), c.accepted) << c.response;
        EXPECT_EQ(result.has_value(), c.hasResult) << c.response;
        if (c.logged)
            EXPECT_TRUE(logs.Contains(platform::LogChannel::Error, c.logged)) << c.response;
        else
            EXPECT_TRUE(logs.Lines().empty()) << c.response;
    }
    // The flag is static and would otherwise stay on for tests that run later.
    ZephyrLog::ZepLog::IsDebugModeOn = false;
}

TEST(SecretRedactionTest, ReplacesPlainAndFormEncodedSecrets) {
    // The secret must be found in both spellings: as s3cr&t, and as s3cr%26t, the way it appears
    // in an encoded request body.
    EXPECT_EQ(ZephyrGM::RedactSecret("a s3cr&t b s3cr%26t", "s3cr&t"), "a *** b ***");
    EXPECT_EQ(ZephyrGM::RedactSecret("nothing", ""), "nothing");
}

class SettingsFileTest : public ::testing::Test {
protected:
    // The variable takes precedence over the file, so a value set in the shell or by another test
    // would change the results.
    void SetUp() override { unsetenv(ZephyrGM::GmSettings::SecretKeyEnvironmentVariable); }
    void TearDown() override { unsetenv(ZephyrGM::GmSettings::SecretKeyEnvironmentVariable); }
    // Each call replaces the same file, so a path returned earlier then leads to the newest text.
    std::string Write(const std::string& text) {
        const fs::path path = _dir / "inkstride.json";
        WriteFile(path, text);
        return path.string();
    }
    testsupport::TempDir _tempDir{"settings"};
    fs::path _dir = _tempDir.Path();
};

TEST_F(SettingsFileTest, DefaultsReachTheLocalDevServer) {
    auto loaded = ZephyrGM::LoadSettings("");
    ASSERT_TRUE(loaded.Ok());
    EXPECT_EQ(loaded->TrackerUrl, "https://127.0.0.1:8443/tracker");
    // The expected id and key come from the server's own options, so changing them on one side
    // alone makes this test fail.
    EXPECT_EQ(loaded->GameId, gmdev::GmDevServerOptions::DefaultGameId);
    EXPECT_EQ(loaded->SecretKey, gmdev::GmDevServerOptions::DefaultSecretKey);
    EXPECT_EQ(loaded->HandshakeTimeoutSeconds, 5);
    EXPECT_EQ(loaded->HandshakeRetryTimeoutSeconds, 10);
}

TEST_F(SettingsFileTest, FileIsMergedOverTheDefaultsAndTheEnvironmentWinsForTheSecret) {
    // The key window is unknown to these settings and must be ignored, not refused.
    auto loaded = ZephyrGM::LoadSettings(Write(
        R"({"trackerUrl":"https://gm.example.org/tracker","gameId":77,"caBundle":"ca.pem","secretKey":"from-file","window":{"w":1}})"));
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    EXPECT_EQ(loaded->TrackerUrl, "https://gm.example.org/tracker");
    EXPECT_EQ(loaded->GameId, 77);
    // A relative bundle path is resolved against the folder of the settings file, not the working
    // directory.
    EXPECT_EQ(loaded->CaBundle, (_dir / "ca.pem").string());
    EXPECT_EQ(loaded->SecretKey, "from-file");
    EXPECT_EQ(loaded->Version, "1.0");

    // The last argument 1 makes setenv overwrite an existing value.
    setenv(ZephyrGM::GmSettings::SecretKeyEnvironmentVariable, "from-env", 1);
    auto withEnvironment = ZephyrGM::LoadSettings(Write(R"({"secretKey":"from-file"})"));
    ASSERT_TRUE(withEnvironment.Ok());
    EXPECT_EQ(withEnvironment->SecretKey, "from-env");
    EXPECT_EQ(withEnvironment->SecretKeySource, "environment");
}

TEST_F(SettingsFileTest, BadValuesAreRefusedWithoutShowingTheSecret) {
    // The entry with hunter2 lacks a comma between its members. A parser's message may quote the
    // text around the error, so the loop also checks that no part of the secret reaches the error.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"trackerUrl":"http://gm.example.org/tracker"})", "\"trackerUrl\" must be an https:// URL"},
        {R"({"trackerUrl":"https://gm.example.org/api"})", "must end in \"/tracker\""},
        {R"({"gameId":"1001"})", "\"gameId\" must be a positive whole number"},
        {R"({"gameId":0})", "\"gameId\" must be a positive whole number"},
        {R"({"secretKey":""})", "\"secretKey\" must be a non-empty text"},
        {R"({"handshakeTimeout":0})", "\"handshakeTimeout\" must be a whole number of seconds"},
        {R"({"secretKey":"hunter2-very-secret" "gameId":1})", "not valid JSON"},
        {"[]", "must hold a JSON object"},
        {R"({"caBundle":"/"})", "\"caBundle\" must name a PEM file, not the folder /"},
        {R"({"caBundle":"."})", "\"caBundle\" must name a PEM file, not the folder"},
    };
    for (const auto& [text, expected] : cases) {
        auto loaded = ZephyrGM::LoadSettings(Write(text));
        EXPECT_FALSE(loaded.Ok()) << text;
        EXPECT_THAT(loaded.Error(), ::testing::HasSubstr(expected)) << text;
        EXPECT_THAT(loaded.Error(), ::testing::Not(::testing::HasSubstr("hunter2"))) << text;
    }
    EXPECT_THAT(ZephyrGM::LoadSettings((_dir / "missing.json").string()).Error(),
                ::testing::HasSubstr("cannot be read"));
}

TEST_F(SettingsFileTest, TheBuiltInKeyServesOnlyATrackerOnThisMachine) {
    const char* variable = ZephyrGM::GmSettings::SecretKeyEnvironmentVariable;
    const char* saved = std::getenv(variable);
    const std::string restore = saved ? saved : "";
    unsetenv(variable);
    const std::pair<const char*, bool> cases[] = {
        {"https://127.0.0.1:8443/tracker", true},         {"https://127.1.2.3/tracker", true},
        {"https://localhost:9000/tracker", true},         {"https://[::1]:8443/tracker", true},
        {"https://gm.example.org/tracker", false},        {"https://127.0.0.1.example.org/tracker", false},
        {"https://localhost.example.org/tracker", false}, {"https://10.0.0.7:8443/tracker", false},
    };
    for (const auto& [url, accepted] : cases) {
        auto loaded = ZephyrGM::LoadSettings(Write(std::string(R"({"trackerUrl":")") + url + "\"}"));
        EXPECT_EQ(loaded.Ok(), accepted) << url;
        if (!accepted) {
            EXPECT_THAT(loaded.Error(), ::testing::HasSubstr("\"secretKey\" is required for the tracker")) << url;
            // The refusal must not print the built-in key that it declines to use.
            EXPECT_THAT(loaded.Error(),
                        ::testing::Not(::testing::HasSubstr(gmdev::GmDevServerOptions::DefaultSecretKey)));
        }
        // With a key given in the file, the same addresses all load, so the refusals above are due
        // to the missing key and not to the address.
        EXPECT_TRUE(
            ZephyrGM::LoadSettings(Write(std::string(R"({"secretKey":"k","trackerUrl":")") + url + "\"}")).Ok());
    }
    if (saved) setenv(variable, restore.c_str(), 1);
}

TEST(ApplicationTest, LanguageNamesAndOpenableUrls) {
    EXPECT_EQ(platform::Application::LanguageNameOfLocale("en_GB.UTF-8"), "English");
    EXPECT_EQ(platform::Application::LanguageNameOfLocale("de_DE"), "German");
    // For Chinese the region decides, since it tells the two scripts apart; the encoding after the
    // dot plays no part.
    EXPECT_EQ(platform::Application::LanguageNameOfLocale("zh_TW.UTF-8"), "ChineseTraditional");
    EXPECT_EQ(platform::Application::LanguageNameOfLocale("zh_CN"), "ChineseSimplified");
    EXPECT_EQ(platform::Application::LanguageNameOfLocale("C.UTF-8"), "English");
    EXPECT_EQ(platform::Application::LanguageNameOfLocale("xx_YY"), "Unknown");
    EXPECT_TRUE(platform::Application::IsOpenableUrl("https://apps.apple.com/app/id1"));
    // The scheme is compared without regard to case. Other schemes, spaces, a missing host and
    // text that looks like a command-line option are refused below.
    EXPECT_TRUE(platform::Application::IsOpenableUrl("HTTP://example.org/"));
    EXPECT_FALSE(platform::Application::IsOpenableUrl("file:///etc/passwd"));
    EXPECT_FALSE(platform::Application::IsOpenableUrl("https://a b"));
    EXPECT_FALSE(platform::Application::IsOpenableUrl("https://"));
    EXPECT_FALSE(platform::Application::IsOpenableUrl("--help"));
}

}  // namespace
}  // namespace backendtest
