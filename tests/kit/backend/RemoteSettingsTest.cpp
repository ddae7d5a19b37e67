/*
 * Feeds settings text to the remote settings provider and checks what its typed look-ups and the
 * remote variables make of it, with no server running. Text enters in two ways: inside the
 * parameters of a raised Initialized event, or from the "settings" entry in Prefs when a failed
 * status is raised. Provider, preferences and captured log are shared by the steps of a test, so
 * the order of the raises matters: after one successful answer the provider takes in nothing more.
 */
#include <gmock/gmock.h>

#include "kit/backend/RemoteVariable.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmRemoteSettings.h"
#include "kit/runtime/Json.h"
#include "tests/kit/backend/BackendFixture.h"

namespace backendtest {
namespace {

using ::testing::ElementsAre;
using ZephyrGM::ZepGm;
using ZephyrGM::ZepGmRemoteSettings;
using ZephyrUtils::JsonObject;
using ZephyrUtils::JsonValue;

class RemoteSettingsTest : public BackendTest {
protected:
    // The provider exists before any answer, as the controller's constructor makes it.
    void SetUp() override {
        BackendTest::SetUp();
        ZepGm::RemoteSettings();
    }
    // Delivers a handshake answer the way a successful handshake does.
    void TakeIn(const std::string& settingsText) {
        // The settings travel as one string holding JSON text, not as a nested object, so a test
        // can also pass text that is not an object.
        JsonObject parameters;
        parameters.Set("settings", JsonValue(settingsText));
        ZepGm::Initialized().Raise(parameters, ZepGm::GameSettings);
    }
    ZepGmRemoteSettings& Provider() { return ZepGm::RemoteSettings(); }
};

// The defaults differ from the expected results, so each check shows which path was taken: an
// absent key gives the default, while a present value that does not parse gives 0 or false.
TEST_F(RemoteSettingsTest, TypedLookUpsParseTheTextFormAndFallBackToNeutralValues) {
    TakeIn(
        R"({"n":"5","half":2.5,"whole":2.0,"f":"0.25","yes":"yes","t":"TRUE","s":12,"list":[1,"2","x"],"bad":["x"],"num":3})");
    EXPECT_TRUE(Provider().IsRemoteSettingsReceived());
    EXPECT_EQ(Provider().GetInt("n", 9), 5);
    // 2.5 is present but no whole number, so the result is 0, neither the default 9 nor a
    // truncated 2.
    EXPECT_EQ(Provider().GetInt("half", 9), 0);
    EXPECT_EQ(Provider().GetInt("whole", 9), 2);
    EXPECT_EQ(Provider().GetInt("absent", 9), 9);
    EXPECT_FLOAT_EQ(Provider().GetFloat("f", 1.0f), 0.25f);
    EXPECT_FLOAT_EQ(Provider().GetFloat("half", 1.0f), 2.5f);
    // "yes" is no accepted spelling of true and reads as false despite the default true; "TRUE"
    // below shows that case does not matter.
    EXPECT_FALSE(Provider().GetBool("yes", true));
    EXPECT_TRUE(Provider().GetBool("t", false));
    EXPECT_TRUE(Provider().GetBool("absent", true));
    EXPECT_EQ(Provider().GetString("s", ""), "12");
    EXPECT_EQ(Provider().GetString("absent", "d"), "d");
    EXPECT_TRUE(Provider().HasKey("list"));
    EXPECT_FALSE(Provider().HasKey("absent"));

    // Elements that do not parse are dropped one by one: 1 and "2" stay, "x" goes. When nothing is
    // left, as with "bad", the default list is returned instead.
    EXPECT_THAT(Provider().GetArray<int32_t>("list", {7}), ElementsAre(1, 2));
    EXPECT_THAT(Provider().GetArray<int32_t>("bad", {7}), ElementsAre(7));
    EXPECT_THAT(Provider().GetArray<std::string>("list", {}), ElementsAre("1", "2", "x"));
    // Emptied so that the error checked below can only come from the look-up of "num", whose value
    // 3 is no list.
    logs->Clear();
    EXPECT_THAT(Provider().GetArray<int32_t>("num", {7, 8}), ElementsAre(7, 8));
    EXPECT_TRUE(logs->Contains(platform::LogChannel::Error, "Incoming object is NOT list!!!!"));
}

TEST_F(RemoteSettingsTest, GetObjectHandsOutTheStoredDictionaryItself) {
    TakeIn(R"({"o":{"a":1},"n":1})");
    JsonObject fallback;
    fallback.Set("d", JsonValue(true));
    auto first = Provider().GetObject("o", fallback);
    // Written through the first pointer and seen by the next look-up, so callers share the stored
    // object and a change to it lasts.
    first->Set("b", JsonValue(2));
    EXPECT_TRUE(Provider().GetObject("o", fallback)->Contains("b"));
    // "n" holds a number, so the caller gets a copy of the fallback. Adding "x" to it must not
    // reach the fallback, which the next look-up hands out again.
    auto copy = Provider().GetObject("n", fallback);
    copy->Set("x", JsonValue(1));
    EXPECT_FALSE(Provider().GetObject("n", fallback)->Contains("x"));
    EXPECT_TRUE(copy->Contains("d"));
}

TEST_F(RemoteSettingsTest, LookUpsBeforeAnyTakeInLogAndGiveTheDefault) {
    EXPECT_EQ(Provider().GetInt("k", 4), 4);
    EXPECT_FALSE(Provider().HasKey("k"));
    EXPECT_EQ(Provider().GetString("k", "d"), "d");
    EXPECT_THAT(Provider().GetArray<int32_t>("k", {1}), ElementsAre(1));
    // Four look-ups give four lines: HasKey logs as well, although it has no default to return.
    EXPECT_EQ(logs->Count("[ZepRemoteSettingsProvider] : KorRemoteSettings did NOT received!"), 4u);
}

TEST_F(RemoteSettingsTest, VariablesTakeEveryTakeInAndKeepTheirValueWhenTheKeyIsMissing) {
    ZephyrGM::RemoteInt interval("idfaAuthorizationInterval", 3);
    ZephyrGM::RemoteBool flag("idfaAuthorizationEnabled", true);
    ZephyrGM::RemoteString header("idfaAuthorizationHeader", "h");
    ZephyrGM::RemoteFloat ratio("ratio", 0.5f);
    ZephyrGM::RemoteInt unbound("", 11);
    int updates = 0;
    interval.ValueUpdated().Subscribe([&] { ++updates; });

    // A failed handshake serves the stored settings ...
    platform::Prefs::SetString("settings",
                               R"({"idfaAuthorizationInterval":"5","idfaAuthorizationHeader":"Hi","ratio":1.5})");
    ZepGm::StatusChanged().Raise(ZepGm::InitializationStatus::Failed);
    EXPECT_EQ(interval.Value(), 5);
    EXPECT_TRUE(interval.IsUpdated());
    EXPECT_EQ(interval.ToString(), "5");
    EXPECT_TRUE(flag.Value());
    // The stored text lacks this key, so the variable keeps true and is not marked as updated; the
    // take-in only logs an error for it.
    EXPECT_FALSE(flag.IsUpdated());
    EXPECT_EQ(flag.ConvertToString(), "True");
    EXPECT_TRUE(logs->Contains(platform::LogChannel::Error,
                               "Key: 'idfaAuthorizationEnabled' does not exist in KorRemoteSettings."));
    EXPECT_EQ(static_cast<std::string>(header), "Hi");
    EXPECT_FLOAT_EQ(ratio, 1.5f);
    EXPECT_EQ(ratio.ToString(), "1.5");
    EXPECT_EQ(unbound.Value(), 11);
    EXPECT_FALSE(unbound.IsUpdated());

    // A variable made after the take-in reads the value in its constructor.
    ZephyrGM::RemoteInt later("idfaAuthorizationInterval", 1);
    EXPECT_EQ(later.Value(), 5);

    // ... and a later successful handshake replaces them as a whole (keys are not merged).
    TakeIn(R"({"idfaAuthorizationInterval":8})");
    EXPECT_EQ(interval.Value(), 8);
    // One update for the stored 5 and one for the 8 from the handshake.
    EXPECT_EQ(updates, 2);
    // The new set has no "ratio", so the provider forgets it, yet the variable still holds 1.5
    // from the earlier take-in.
    EXPECT_FALSE(Provider().HasKey("ratio"));
    EXPECT_FLOAT_EQ(ratio, 1.5f);
    EXPECT_EQ(platform::Prefs::GetString("settings"), R"({"idfaAuthorizationInterval":8})");

    // The first successful take-in was the last: the provider no longer listens.
    TakeIn(R"({"idfaAuthorizationInterval":9})");
    EXPECT_EQ(interval.Value(), 8);
}

TEST_F(RemoteSettingsTest, SettingsThatAreNotAnObjectAreAnEmptySetButStoredAsReceived) {
    TakeIn("[1,2]");
    EXPECT_TRUE(Provider().IsRemoteSettingsReceived());
    EXPECT_TRUE(ZepGmRemoteSettings::Settings().Empty());
    EXPECT_EQ(platform::Prefs::GetString("settings"), "[1,2]");
}

TEST_F(RemoteSettingsTest, AnswerWithoutSettingsServesTheStoredOnes) {
    platform::Prefs::SetString("settings", R"({"k":"stored"})");
    // The parameters have no "settings" entry, so even a successful answer falls back to the text
    // in Prefs.
    ZepGm::Initialized().Raise(JsonObject(), ZepGm::GameSettings);
    EXPECT_EQ(Provider().GetString("k", ""), "stored");
}

TEST_F(RemoteSettingsTest, InitializedFollowsOnePhysicsStepLaterAndDoAfterInitializedIsOneShot) {
    int runs = 0;
    Provider().DoAfterInitialized([&] { ++runs; });
    Provider().InitializeInOfflineMode();
    // The flag is not set inside the call; frames have to run first, and the waiting action runs
    // with it.
    EXPECT_FALSE(Provider().IsInitialized());
    EXPECT_FALSE(Provider().IsRemoteSettingsReceived());
    RunFrames(3);
    EXPECT_TRUE(Provider().IsInitialized());
    EXPECT_EQ(runs, 1);
    TakeIn("{}");
    RunFrames(3);
    EXPECT_EQ(runs, 1);
    // Once initialized, the action runs inside the call, so no frames are needed before the check.
    Provider().DoAfterInitialized([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST_F(RemoteSettingsTest, StatusWatchSwitchesToStoredSettingsOnTheFirstFailureOnly) {
    int received = 0;
    Provider().RemoteSettingsReceived().Subscribe([&](bool) { ++received; });
    ZepGm::StatusChanged().Raise(ZepGm::InitializationStatus::Initializing);
    EXPECT_EQ(received, 0);
    ZepGm::StatusChanged().Raise(ZepGm::InitializationStatus::Failed);
    EXPECT_EQ(received, 1);
    // A further status after the failure must not take in the stored settings again, so the count
    // stays at 1.
    ZepGm::StatusChanged().Raise(ZepGm::InitializationStatus::WaitingToConnectInternet);
    EXPECT_EQ(received, 1);
}

}  // namespace
}  // namespace backendtest
