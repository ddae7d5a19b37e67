/*
 * Exercises the SQLite-backed preferences store against real files: typed values, deletion,
 * transactions, refusal of unusable files, crashes and a full disk. Tests write through one
 * Preferences object, let its scope end and open the same path again, so the later reads come from
 * the file and not from state left in memory. Two tests fork a child that is killed in mid-use,
 * and the parent then judges what reached the disk. Where the public calls cannot produce a state,
 * helpers go round them with raw bytes or direct SQLite calls, and these must close their own
 * handle before the store opens the file.
 */
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "platform/core/Log.h"
#include "testsupport/disk/FullDisk.h"
#include "testsupport/tempdir/TempDir.h"

using platform::Preferences;
using platform::PreferencesError;

namespace {

// Gives each test its own folder and a path in it where no store exists yet; a test that needs a
// store opens it itself.
class PreferencesTest : public ::testing::Test {
protected:
    // Must stay declared before path, whose initializer calls it; members are initialized in
    // declaration order.
    testsupport::TempDir dir{"prefs"};
    std::string path = dir.File("prefs.sqlite3");
};

// The two limits catch a value that is narrowed or changes sign on its way through the database.
const std::vector<int32_t> Ints = {
    0, 1, -1, 42, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
// Values that a detour through decimal text or a plain comparison could spoil: 0.1f has no exact
// binary form, -0.0f equals 0.0f under ==, and denorm_min is the smallest positive float.
const std::vector<float> Floats = {0.1f,
                                   -0.0f,
                                   3.4028235e38f,
                                   std::numeric_limits<float>::denorm_min(),
                                   -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::infinity()};
// The explicit length 10 (3 + 1 + 6) keeps the text after the embedded NUL, which the constructor
// from a plain C string would cut off. The quote and semicolons would break a statement built by
// pasting the value in.
const std::vector<std::string> Strings = {
    "", "plain", "ünïcødé ✓ 日本", std::string("nul\0inside", 10), "'; DROP TABLE prefs; --", std::string(100000, 'x')};

// Compares bit patterns because == would accept 0.0f where -0.0f was stored.
void ExpectSameFloat(float expected, float actual, const std::string& key) {
    EXPECT_EQ(std::bit_cast<uint32_t>(expected), std::bit_cast<uint32_t>(actual))
        << key << ": " << expected << " vs " << actual;
}

// Stores each table entry under its type name and index, such as "int4" for the int32_t minimum.
// ExpectTable rebuilds the same keys, so the two must change together.
void StoreTable(Preferences& prefs) {
    for (size_t i = 0; i < Ints.size(); ++i) ASSERT_TRUE(prefs.SetInt("int" + std::to_string(i), Ints[i]));
    for (size_t i = 0; i < Floats.size(); ++i) ASSERT_TRUE(prefs.SetFloat("float" + std::to_string(i), Floats[i]));
    for (size_t i = 0; i < Strings.size(); ++i) ASSERT_TRUE(prefs.SetString("string" + std::to_string(i), Strings[i]));
    // Kept out of Floats because ExpectTable asks only whether a NaN comes back, not whether its
    // bits are the same.
    ASSERT_TRUE(prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
}

// The defaults passed here (7, 7.0f, "default") occur in none of the tables, so a key that was
// lost or has the wrong type cannot pass by accident.
void ExpectTable(const Preferences& prefs) {
    for (size_t i = 0; i < Ints.size(); ++i) EXPECT_EQ(Ints[i], prefs.GetInt("int" + std::to_string(i), 7)) << i;
    for (size_t i = 0; i < Floats.size(); ++i)
        ExpectSameFloat(Floats[i], prefs.GetFloat("float" + std::to_string(i), 7.0f), "float" + std::to_string(i));
    for (size_t i = 0; i < Strings.size(); ++i)
        EXPECT_EQ(Strings[i], prefs.GetString("string" + std::to_string(i), "default")) << i;
    EXPECT_TRUE(std::isnan(prefs.GetFloat("nan", 7.0f)));
}

}  // namespace

TEST_F(PreferencesTest, TypedValuesRoundTripAndSurviveReopening) {
    {
        Preferences prefs = Preferences::Open(path);
        StoreTable(prefs);
        // Checked before closing as well, so a failure shows whether the write or the reopening
        // lost the value.
        ExpectTable(prefs);
    }
    Preferences reopened = Preferences::Open(path);
    ExpectTable(reopened);
}

// Writes one key as int, string and float in turn. Each write replaces both value and type, and a
// getter of another type gives the caller's default instead of converting.
TEST_F(PreferencesTest, AKeyHoldsOneTypedValueAndOtherTypesReadAsTheDefault) {
    Preferences prefs = Preferences::Open(path);
    EXPECT_FALSE(prefs.HasKey("k"));
    EXPECT_EQ(5, prefs.GetInt("k", 5));
    EXPECT_EQ(2.5f, prefs.GetFloat("k", 2.5f));
    EXPECT_EQ("none", prefs.GetString("k", "none"));

    prefs.SetInt("k", 12);
    EXPECT_TRUE(prefs.HasKey("k"));
    EXPECT_EQ(12, prefs.GetInt("k", 5));
    EXPECT_EQ(2.5f, prefs.GetFloat("k", 2.5f));
    EXPECT_EQ("none", prefs.GetString("k", "none"));

    // The text "12" would convert cleanly to the int stored before it, so GetInt returning 5 shows
    // that the type decides, not the content.
    prefs.SetString("k", "12");
    EXPECT_EQ(Preferences::ValueType::String, prefs.TypeOf("k"));
    EXPECT_EQ(5, prefs.GetInt("k", 5));
    EXPECT_EQ("12", prefs.GetString("k", "none"));

    // 12.0f is a whole number, yet GetInt still gives its default.
    prefs.SetFloat("k", 12.0f);
    EXPECT_EQ(5, prefs.GetInt("k", 5));
    EXPECT_EQ("none", prefs.GetString("k", "none"));
    EXPECT_EQ(12.0f, prefs.GetFloat("k", 2.5f));

    // Keys are compared exactly.
    EXPECT_FALSE(prefs.HasKey("K"));
    // A trailing space makes a different key; nothing is trimmed.
    EXPECT_FALSE(prefs.HasKey("k "));
}

TEST_F(PreferencesTest, DeleteKeyRemovesOnlyThatKeyAndDeleteAllEmptiesTheStore) {
    {
        Preferences prefs = Preferences::Open(path);
        prefs.SetInt("a", 1);
        prefs.SetFloat("b", 2.0f);
        prefs.SetString("c", "3");
        EXPECT_TRUE(prefs.DeleteKey("b"));
        // Deleting a key that does not exist counts as success, so callers need not check HasKey
        // first.
        EXPECT_TRUE(prefs.DeleteKey("missing"));
        EXPECT_FALSE(prefs.HasKey("b"));
        EXPECT_EQ(9.0f, prefs.GetFloat("b", 9.0f));
        EXPECT_TRUE(prefs.HasKey("a"));
        EXPECT_TRUE(prefs.HasKey("c"));
    }
    {
        Preferences prefs = Preferences::Open(path);
        EXPECT_EQ(1, prefs.GetInt("a"));
        EXPECT_FALSE(prefs.HasKey("b"));
        EXPECT_TRUE(prefs.DeleteAll());
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_FALSE(prefs.HasKey("c"));
        // Written after DeleteAll on the same object, to show that the emptied store still takes
        // and keeps new values.
        prefs.SetInt("after", 4);
    }
    Preferences prefs = Preferences::Open(path);
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_EQ(4, prefs.GetInt("after"));
}

// A true result from a setter promises that the value outlives the process. The child stores 300
// keys, cycling through the three types, and is killed with the store open; the parent must then
// find them all.
TEST_F(PreferencesTest, AKilledProcessLosesNothingItWasToldWasStored) {
    constexpr int Count = 300;
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        try {
            Preferences prefs = Preferences::Open(path);
            for (int i = 0; i < Count; ++i) {
                const std::string key = "key" + std::to_string(i);
                // The remainder of i picks the type: key3 is the int 3000, key4 the float 4.25,
                // key5 the string "value 5". A quarter is exact in binary, so the parent can
                // compare floats with EXPECT_EQ.
                const bool stored = i % 3 == 0   ? prefs.SetInt(key, i * 1000)
                                    : i % 3 == 1 ? prefs.SetFloat(key, static_cast<float>(i) + 0.25f)
                                                 : prefs.SetString(key, "value " + std::to_string(i));
                // _exit skips the exit handlers and stream buffers inherited from the parent's
                // test run. Code 2 means a setter returned false; code 3 below means an exception,
                // or that the kill did not happen.
                if (!stored) _exit(2);
            }
            // SIGKILL cannot be caught, so no destructor runs and the store gets no chance to
            // close properly.
            raise(SIGKILL);
        } catch (...) {}
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // Without this check a child that gave up early would look like lost data further down.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(SIGKILL, WTERMSIG(status));
    // The child never closed the store: what it stored is only in the write-ahead log.
    EXPECT_TRUE(std::filesystem::exists(path + "-wal"));

    // Opening has to recover the log the child left behind; the reads below depend on it.
    Preferences prefs = Preferences::Open(path);
    for (int i = 0; i < Count; ++i) {
        const std::string key = "key" + std::to_string(i);
        if (i % 3 == 0)
            EXPECT_EQ(i * 1000, prefs.GetInt(key, -1)) << key;
        else if (i % 3 == 1)
            EXPECT_EQ(static_cast<float>(i) + 0.25f, prefs.GetFloat(key, -1.0f)) << key;
        else
            EXPECT_EQ("value " + std::to_string(i), prefs.GetString(key, "missing")) << key;
    }
}

namespace {

// A well-formed prefs file whose table pages are then overwritten.
std::string DamagedStore(const std::string& path) {
    {
        Preferences prefs = Preferences::Open(path);
        for (int i = 0; i < 200; ++i) prefs.SetString("key" + std::to_string(i), std::string(200, 'v'));
    }
    // The block above has closed the store, and SQLite folds the log into the main file when its
    // last connection closes, so these bytes hold the whole table.
    std::string bytes = testsupport::ReadBytes(path);
    // Starts at 4096 to leave the SQLite header at the front readable, so the file still passes
    // for a database and fails only on its content. The 200 values of 200 characters make it far
    // longer than that.
    for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 7));
    return bytes;
}

// A valid SQLite file whose only table is not the store's, so it has to be refused for its
// contents and not for its format.
std::string ForeignDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    return testsupport::ReadBytes(path);
}

}  // namespace

// Opening must fail without repairing, converting or replacing the file, since it may be somebody
// else's data. Each case makes its bytes, and the file is compared with them after the failed
// open.
TEST_F(PreferencesTest, AFileThatIsNotAPreferencesDatabaseIsReportedAndLeftUntouched) {
    // make returns the file's content. It may also use the given path as a working file, as
    // DamagedStore and ForeignDatabase do; the text cases ignore it.
    struct Case {
        const char* name;
        std::string (*make)(const std::string& path);
        const char* reason;
    };
    const Case cases[] = {
        {"text", [](const std::string&) { return std::string("volume=3\nname=player\n"); }, "not a SQLite database"},
        {"short", [](const std::string&) { return std::string("SQLite"); }, "not a SQLite database"},
        {"damaged", DamagedStore, "damaged"},
        {"foreign", ForeignDatabase, "another program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(std::string(c.name) + ".sqlite3");
        const std::string bytes = c.make(file);
        // Puts the made bytes in place: the text cases have no file until now, and DamagedStore
        // alters only its copy in memory.
        testsupport::WriteBytes(file, bytes);
        try {
            Preferences::Open(file);
            ADD_FAILURE() << "opened " << file;
        } catch (const PreferencesError& error) {
            // what() must name the file, while Reason() carries the cause, matched here by a
            // fragment.
            EXPECT_NE(std::string::npos, std::string(error.what()).find(file)) << error.what();
            EXPECT_NE(std::string::npos, error.Reason().find(c.reason)) << error.what();
        }
        EXPECT_EQ(bytes, testsupport::ReadBytes(file));
    }
}

// Two paths SQLite cannot open as a file: an existing folder, and a file whose parent folder does
// not exist.
TEST_F(PreferencesTest, AnUnopenablePathIsReportedWithThePath) {
    const std::string folder = dir.File("folder");
    std::filesystem::create_directory(folder);
    const std::string missingParent = dir.File("missing/prefs.sqlite3");
    for (const std::string& file : {folder, missingParent}) {
        SCOPED_TRACE(file);
        try {
            Preferences::Open(file);
            ADD_FAILURE() << "opened " << file;
        } catch (const PreferencesError& error) {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(file)) << error.what();
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Preferences::Open does not create parent folders, and a failed attempt leaves none behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// A file of zero bytes is accepted and becomes a new store, unlike the six-byte "short" file
// above, which is refused.
TEST_F(PreferencesTest, AnEmptyFileBecomesAStore) {
    testsupport::WriteBytes(path, "");
    {
        Preferences prefs = Preferences::Open(path);
        EXPECT_TRUE(prefs.SetInt("a", 1));
    }
    EXPECT_EQ(1, Preferences::Open(path).GetInt("a"));
}

// A scope that ends without Commit undoes its writes. Scopes nest: an inner one can be undone
// alone, and what it commits still goes through the outer one.
TEST_F(PreferencesTest, ATransactionLandsAllItsWritesOrNone) {
    Preferences prefs = Preferences::Open(path);
    prefs.SetInt("level", 1);
    {
        Preferences::Transaction scope = prefs.BeginTransaction();
        ASSERT_TRUE(scope.IsOpen());
        prefs.SetInt("level", 2);
        prefs.SetInt("coins", 50);
        EXPECT_EQ(2, prefs.GetInt("level"));  // a scope reads its own writes
        EXPECT_EQ(1, prefs.TransactionDepth());
    }  // left without Commit
    // The rollback also restores the value that was overwritten: level is 1 again, not missing.
    EXPECT_EQ(0, prefs.TransactionDepth());
    EXPECT_EQ(1, prefs.GetInt("level"));
    EXPECT_FALSE(prefs.HasKey("coins"));

    {
        Preferences::Transaction outer = prefs.BeginTransaction();
        prefs.SetInt("level", 3);
        {
            Preferences::Transaction inner = prefs.BeginTransaction();
            prefs.SetInt("coins", 70);
            EXPECT_TRUE(inner.Commit());
        }
        {
            // Dropping this inner scope takes back only "name"; level 3 and coins 70, written
            // before it, stay for the outer commit.
            Preferences::Transaction dropped = prefs.BeginTransaction();
            prefs.SetString("name", "dropped");
        }
        EXPECT_TRUE(outer.Commit());
    }
    // A second connection, opened while prefs is still alive, sees only what has been committed to
    // the file.
    Preferences reopened = Preferences::Open(path);
    EXPECT_EQ(3, reopened.GetInt("level"));
    EXPECT_EQ(70, reopened.GetInt("coins"));
    EXPECT_FALSE(reopened.HasKey("name"));
}

// Unlike the earlier kill test, the setters here run inside an uncommitted transaction, so none of
// their writes may survive.
TEST_F(PreferencesTest, AKillInsideATransactionLeavesTheStoreAsBeforeIt) {
    {
        Preferences prefs = Preferences::Open(path);
        prefs.SetInt("level", 4);
        prefs.SetInt("coins", 100);
    }
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        try {
            Preferences prefs = Preferences::Open(path);
            Preferences::Transaction scope = prefs.BeginTransaction();
            prefs.SetInt("level", 5);
            // Level changes before this filler of about a million characters and coins after it,
            // so a transaction applied only in part would show at one end or the other.
            for (int i = 0; i < 2000; ++i) prefs.SetString("filler" + std::to_string(i), std::string(500, 'f'));
            prefs.SetInt("coins", 250);
            raise(SIGKILL);
        } catch (...) {}
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status));

    Preferences prefs = Preferences::Open(path);
    EXPECT_EQ(4, prefs.GetInt("level"));
    EXPECT_EQ(100, prefs.GetInt("coins"));
    EXPECT_FALSE(prefs.HasKey("filler0"));
}

// Makes 3000 single commits over 300 keys. Their values alone exceed 600,000 bytes, more than the
// 524,288 allowed below, so a log that just kept growing would fail.
TEST_F(PreferencesTest, TheWriteAheadLogStaysSmallOverManyCommits) {
    Preferences prefs = Preferences::Open(path);
    const std::string value(200, 'v');
    uintmax_t largest = 0;
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(prefs.SetString("key" + std::to_string(i % 300), value + std::to_string(i)));
        // Samples the size after every hundredth write, 30 times in all, while the store is open
        // and the log in use.
        if (i % 100 == 99) largest = std::max(largest, std::filesystem::file_size(path + "-wal"));
    }
    // The limit, plus the pages of commits since the last checkpoint.
    EXPECT_LE(largest, 512u * 1024u);
    // The last i below 3000 with i % 300 == 7 is 2707, so key7 must hold that round's value:
    // keeping the log short has lost no later write.
    EXPECT_EQ(prefs.GetString("key7", ""), value + "2707");
}

namespace {

// Writes a raw SQL value (a literal) under key with the given type code, behind the store's back.
void StoreRaw(const std::string& path, const std::string& key, int type, const std::string& literal) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    // The literal goes in as SQL, so text needs its own quotes ('abc') and a blob its x'..' form.
    // This allows values and type codes the setters would not write.
    const std::string sql = "INSERT OR REPLACE INTO prefs(key, type, value) VALUES('" + key + "', " +
                            std::to_string(type) + ", " + literal + ")";
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
    // Closed before returning, so the store opened afterwards does not share the file with this
    // connection.
    sqlite3_close(db);
}

}  // namespace

// Read reports the stored value and its type code separately, even where they disagree, while the
// typed getters would just give a default. It is meant for inspecting a file, so nothing is
// converted or hidden.
TEST_F(PreferencesTest, ReadShowsExactlyWhatTheFileHolds) {
    Preferences::Open(path).SetInt("made", 1);  // creates the table
    using Kind = Preferences::StoredValue::Kind;
    // type is the code written to the row, kind the form in which SQLite holds the value, and
    // described the expected Describe() text.
    struct Case {
        std::string literal;
        int type;
        Kind kind;
        std::string described;
    };
    // The rows include an integer one above the int32_t maximum, text and a blob under type code
    // 0, a 50-character string that Describe cuts to 40 plus "...", and type code 9, which matches
    // no ValueType.
    const std::vector<Case> cases = {
        {"2147483648", 0, Kind::Integer, "2147483648"},
        {"-5", 0, Kind::Integer, "-5"},
        {"1.5", 1, Kind::Real, "1.5"},
        {"'abc'", 0, Kind::Text, "text \"abc\""},
        {"NULL", 1, Kind::Null, "NULL"},
        {"x'0102ff'", 0, Kind::Blob, "a blob of 3 bytes"},
        {"'" + std::string(50, 'y') + "'", 2, Kind::Text, "text \"" + std::string(40, 'y') + "...\""},
        {"3", 9, Kind::Integer, "3"},
    };
    for (size_t i = 0; i < cases.size(); ++i) StoreRaw(path, "k" + std::to_string(i), cases[i].type, cases[i].literal);

    Preferences prefs = Preferences::Open(path);
    EXPECT_FALSE(prefs.Read("absent").has_value());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].literal);
        auto stored = prefs.Read("k" + std::to_string(i));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(cases[i].kind, stored->kind);
        EXPECT_EQ(cases[i].described, stored->Describe());
        // Codes 0 to 2 convert to a ValueType; for any other code type stays empty although the
        // value itself is still readable.
        if (cases[i].type <= 2)
            EXPECT_EQ(static_cast<Preferences::ValueType>(cases[i].type), stored->type);
        else
            EXPECT_FALSE(stored->type.has_value());
    }
    // integer is wider than int32_t, so the value arrives without wrapping to a negative number.
    EXPECT_EQ(2147483648, prefs.Read("k0")->integer);
    EXPECT_EQ(std::string("\x01\x02\xff"), prefs.Read("k5")->bytes);
}

// A failed write must return false, log SQLite's message and leave the old value; the same open
// store must work again once there is room.
TEST_F(PreferencesTest, AFullDiskIsReportedInSqlitesOwnWords) {
    testsupport::FullDisk disk;
    {
        Preferences prefs = Preferences::Open(path);
        ASSERT_TRUE(prefs.SetInt("level", 3));
        disk.SetFull(true);
        platform::LogCapture logs;
        EXPECT_FALSE(prefs.SetInt("level", 4));
        EXPECT_TRUE(logs.Contains(platform::LogChannel::Error, "database or disk is full"));
        // The failed write of 4 left the earlier 3 in place.
        EXPECT_EQ(3, prefs.GetInt("level"));
        disk.SetFull(false);
        EXPECT_TRUE(prefs.SetInt("level", 5));
    }
    // Opening a store on a full disk: the check cannot build its index.
    disk.SetFull(true);
    try {
        Preferences::Open(path);
        ADD_FAILURE() << "opened a store on a full disk";
    } catch (const PreferencesError& error) {
        const std::string what = error.what();
        EXPECT_NE(std::string::npos, what.find("cannot be opened: database or disk is full")) << what;
        // The generic I/O message would hide the real cause from the user.
        EXPECT_EQ(std::string::npos, what.find("disk I/O error")) << what;
    }
    disk.SetFull(false);
    // The failed open has not harmed the store: the 5 written after space returned is still there.
    EXPECT_EQ(5, Preferences::Open(path).GetInt("level"));
}
