/*
 * Drives the static Prefs facade, which keeps one current store for the whole process and passes
 * calls on to it. Open takes a data folder, not a file, and puts prefs.sqlite3 inside. Since the
 * store is shared state, the fixture closes it after each test.
 */
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "testsupport/tempdir/TempDir.h"

using platform::Prefs;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    // Runs before dir is destroyed, so the store is closed before its folder goes away. It also
    // keeps an open store from leaking into the next test, which one test here relies on.
    void TearDown() override { Prefs::Close(); }
    testsupport::TempDir dir{"prefs"};
};

}  // namespace

TEST_F(PrefsTest, OpenCreatesTheDataFolderAndTheFacadeDelegatesToTheStore) {
    const std::string dataDir = dir.File("data/nested");
    Prefs::Open(dataDir);
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/prefs.sqlite3"));
    EXPECT_TRUE(Prefs::SetInt("coins", 350));
    EXPECT_TRUE(Prefs::SetFloat("volume", 0.5f));
    EXPECT_TRUE(Prefs::SetString("name", "Ada"));
    EXPECT_TRUE(Prefs::DeleteKey("volume"));
    Prefs::Save();
    Prefs::Close();
    EXPECT_FALSE(Prefs::IsOpen());

    Prefs::Open(dataDir);
    EXPECT_TRUE(Prefs::HasKey("coins"));
    EXPECT_EQ(350, Prefs::GetInt("coins"));
    // The deleted volume gives the default 1.0, not the 0.5 stored earlier.
    EXPECT_EQ(1.0f, Prefs::GetFloat("volume", 1.0f));
    EXPECT_EQ("Ada", Prefs::GetString("name"));
    ASSERT_NE(nullptr, Prefs::Current());
    EXPECT_EQ(dataDir + "/prefs.sqlite3", Prefs::Current()->Path());
    EXPECT_TRUE(Prefs::DeleteAll());
    EXPECT_FALSE(Prefs::HasKey("coins"));
}

// Without a store, setters return false and getters return the caller's default; the mistake shows
// up in the log rather than as an exception.
TEST_F(PrefsTest, CallsWithoutAnOpenStoreLogAnErrorAndGiveTheDefault) {
    platform::LogCapture log;
    EXPECT_FALSE(Prefs::SetInt("coins", 1));
    EXPECT_EQ(7, Prefs::GetInt("coins", 7));
    EXPECT_EQ("d", Prefs::GetString("name", "d"));
    EXPECT_FALSE(Prefs::HasKey("coins"));
    EXPECT_TRUE(log.Contains(platform::LogChannel::Error, "no preferences store is open"));
}

TEST_F(PrefsTest, AFailedOpenKeepsTheStoreThatWasOpen) {
    Prefs::Open(dir.File("good"));
    Prefs::SetInt("coins", 5);
    // A folder sits where the database file should be, so the second Open must throw.
    std::filesystem::create_directories(dir.File("bad/prefs.sqlite3"));
    EXPECT_THROW(Prefs::Open(dir.File("bad")), platform::PreferencesError);
    EXPECT_EQ(5, Prefs::GetInt("coins"));
}
