/*
 * Opens a SQLite file as a typed key-value store and runs its reads, writes and nested
 * transactions. Open first inspects an existing file by its raw header and then through a
 * read-only connection; a writable connection follows only when both accept it. After that the
 * store lives on one connection and four cached statements, which are bound, stepped and reset for
 * each call. Getters share the lookup statement, so a row's data must be copied out before the
 * guard resets it. Failures while opening throw PreferencesError, while later ones are logged and
 * reported through the return value.
 */
#include "platform/prefs/Preferences.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Marks our files in the SQLite header ("InkP"), so another program's database is never
// taken over.
constexpr int32_t ApplicationId = 0x496E6B50;
constexpr char SqliteHeader[16] = "SQLite format 3";  // 15 characters and the terminating zero

// Empty is kept apart from Database because SQLite accepts a zero-byte file as a new database, so
// it needs no checks and is set up like a missing one.
enum class FileState { Missing, Empty, Database };

// Owns a connection while Open builds the store.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() {
        // A failed sqlite3_open_v2 usually still hands back a handle, which has to be closed too;
        // this covers the paths that throw.
        if (db) sqlite3_close_v2(db);
    }
    // Passes ownership to the caller; the destructor then finds null and leaves the connection
    // open.
    sqlite3* Release() { return std::exchange(db, nullptr); }
};

// Finalizes a statement on every path out of a check.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    // Finalizing null does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(stmt); }
};

// Resets a cached statement when a call is done with it, so no read stays open.
struct ResetGuard {
    sqlite3_stmt* stmt;
    ~ResetGuard() {
        // A closed store has null statements, and its calls still create a guard.
        if (!stmt) return;
        // Reset ends the read and makes column pointers invalid. Clearing the bindings as well
        // keeps one call's key or value from reaching the next.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// SQLite's message for the last failure. A full disk often surfaces as an I/O error (the
// shared-memory index or the log cannot grow); SQLite's own words for it are clearer.
std::string Reason(sqlite3* db) {
    // SQLite leaves the handle null only when it could not allocate one, so there is no connection
    // to ask.
    if (!db) return "out of memory";
    // The low byte is the primary code, whether or not extended codes are on: 778
    // (SQLITE_IOERR_WRITE) & 0xff gives 10, SQLITE_IOERR.
    const int code = sqlite3_errcode(db) & 0xff;
    const int system = sqlite3_system_errno(db);
    if ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && (system == ENOSPC || system == EDQUOT))
        return sqlite3_errstr(SQLITE_FULL);
    return sqlite3_errmsg(db);
}

// Looks at the file without SQLite so that nothing can write to a file we do not recognise.
FileState Inspect(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A missing file is a normal answer here, though status may report it through ec; other
    // errors, such as a folder that denies access, stop the open.
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw PreferencesError(path, "cannot be examined: " + ec.message());
    if (!fs::exists(status)) return FileState::Missing;
    if (fs::is_directory(status)) throw PreferencesError(path, "is a directory, not a preferences file");
    if (!fs::is_regular_file(status)) throw PreferencesError(path, "is not a regular file");

    std::ifstream in(path, std::ios::binary);
    if (!in) throw PreferencesError(path, std::string("cannot be read: ") + std::strerror(errno));
    char header[sizeof SqliteHeader] = {};
    in.read(header, sizeof header);
    const std::streamsize count = in.gcount();
    if (count == 0) return FileState::Empty;
    // A file of 1 to 15 bytes fails on its length alone, so a 10-byte text file is refused and not
    // taken for an empty one. The comparison includes the terminating zero, which is part of the
    // header.
    if (count < static_cast<std::streamsize>(sizeof header) || std::memcmp(header, SqliteHeader, sizeof header) != 0)
        throw PreferencesError(path, "is not a SQLite database (unknown file header); the file was left as it is");
    return FileState::Database;
}

// Must be called while the failed call is still the latest one on db, because both the wording and
// the reason come from the connection's last error. Only corruption codes are worded as damage; a
// full disk or an I/O error says nothing about the content.
[[noreturn]] void ReadFailed(sqlite3* db, const std::string& path) {
    const int code = sqlite3_errcode(db) & 0xff;
    const char* what = code == SQLITE_CORRUPT || code == SQLITE_NOTADB                          ? "is damaged: "
                       : code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN ? "cannot be opened: "
                                                                                                : "cannot be read: ";
    throw PreferencesError(path, what + Reason(db) + "; the file was left as it is");
}

// Runs a statement that yields one value per row; returns the first column of every row.
std::vector<std::string> QueryTexts(sqlite3* db, const std::string& path, const char* sql) {
    Statement statement;
    if (sqlite3_prepare_v2(db, sql, -1, &statement.stmt, nullptr) != SQLITE_OK) ReadFailed(db, path);
    std::vector<std::string> rows;
    int rc;
    while ((rc = sqlite3_step(statement.stmt)) == SQLITE_ROW) {
        // Numbers arrive converted to text and NULL becomes an empty string. The pointer is good
        // only until the next step, so the text is copied at once.
        const unsigned char* text = sqlite3_column_text(statement.stmt, 0);
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    // The loop ends on any code but a row; only SQLITE_DONE means that the result is complete.
    if (rc != SQLITE_DONE) ReadFailed(db, path);
    return rows;
}

// Checks an existing database through a read-only connection before anything may write to it.
void CheckExisting(const std::string& path) {
    Connection connection;
    if (sqlite3_open_v2(path.c_str(), &connection.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw PreferencesError(path, "cannot be opened: " + Reason(connection.db));
    sqlite3* db = connection.db;

    // A sound database answers with the single row "ok"; otherwise the rows describe problems, and
    // the first one goes into the message.
    const std::vector<std::string> check = QueryTexts(db, path, "PRAGMA quick_check");
    if (check.empty() || check.front() != "ok")
        throw PreferencesError(path, "is damaged (" + (check.empty() ? std::string("no answer") : check.front()) +
                                         "); the file was left as it is");

    const int32_t applicationId = std::stoi(QueryTexts(db, path, "PRAGMA application_id").at(0));
    const int objects = std::stoi(QueryTexts(db, path, "SELECT count(*) FROM sqlite_master").at(0));
    // Id 0 is SQLite's default, so it is accepted only with an empty schema, as in a database that
    // was created but never set up. Id 0 with three tables belongs to something else and is
    // refused.
    if (applicationId != ApplicationId && !(applicationId == 0 && objects == 0))
        throw PreferencesError(path,
                               "is a SQLite database of another program, not a preferences file; "
                               "the file was left as it is");

    const std::vector<std::string> columns =
        QueryTexts(db, path, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
    // No columns means that the table does not exist yet, which is accepted because Open creates
    // it. The comparison depends on order, hence the sort by cid above.
    if (!columns.empty() && columns != std::vector<std::string>{"key", "type", "value"})
        throw PreferencesError(path, "has an unexpected prefs table layout; the file was left as it is");
}

// Runs one or more statements separated by semicolons and stops at the first failure. If that
// happens inside BEGIN, the exception makes Open close the connection, which rolls the transaction
// back.
void Exec(sqlite3* db, const std::string& path, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before the free below, since SQLite owns the message buffer.
        std::string reason = message ? message : Reason(db);
        sqlite3_free(message);
        throw PreferencesError(path, "cannot be set up: " + reason);
    }
}

// The caller owns the statement and must finalize it. The persistent flag tells SQLite that it
// will be kept and reused for a long time.
sqlite3_stmt* Prepare(sqlite3* db, const std::string& path, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw PreferencesError(path, "cannot be set up: " + Reason(db));
    return statement;
}

// Key is parameter 1 in the get, set and remove statements, so one helper serves all three. The
// explicit length keeps embedded zeros, SQLITE_TRANSIENT makes SQLite take its own copy, and an
// empty key binds as empty text, not NULL.
bool BindKey(sqlite3_stmt* statement, const std::string& key) {
    return sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

}  // namespace

// The reason is worded to continue the sentence: "is read-only" gives "Preferences file 'a.db' is
// read-only".
PreferencesError::PreferencesError(const std::string& path, const std::string& reason)
    : std::runtime_error("Preferences file '" + path + "' " + reason), _path(path), _reason(reason) {}

Preferences Preferences::Open(const std::string& path) {
    const FileState state = Inspect(path);
    // Has to come before the writable open, because switching the journal mode already changes the
    // file.
    if (state == FileState::Database) CheckExisting(path);

    Connection connection;
    // Without the create flag, a database that disappears after its check makes the open fail
    // instead of being replaced by an empty one.
    const int flags = SQLITE_OPEN_READWRITE | (state == FileState::Database ? 0 : SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(path.c_str(), &connection.db, flags, nullptr) != SQLITE_OK)
        throw PreferencesError(path, "cannot be opened: " + Reason(connection.db));
    sqlite3* db = connection.db;
    // SQLite can fall back to read-only access on a write-protected file and still report success,
    // so the result is asked for explicitly.
    if (sqlite3_db_readonly(db, "main") == 1) throw PreferencesError(path, "is read-only");
    sqlite3_extended_result_codes(db, 1);
    // Waits up to 2000 ms for another connection's lock before giving up. Set before the journal
    // switch and the setup transaction, since both may meet such a lock.
    sqlite3_busy_timeout(db, 2000);

    // WAL with synchronous=NORMAL: a commit is in the log before the call returns, so a killed
    // process loses nothing it was told was stored; a power cut can only roll back the last commits.
    {
        Statement statement;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &statement.stmt, nullptr) != SQLITE_OK ||
            sqlite3_step(statement.stmt) != SQLITE_ROW)
            throw PreferencesError(path, "cannot be set up: " + Reason(db));
        const unsigned char* mode = sqlite3_column_text(statement.stmt, 0);
        if (!mode || std::strcmp(reinterpret_cast<const char*>(mode), "wal") != 0)
            throw PreferencesError(path, "cannot use a write-ahead log (journal mode " +
                                             std::string(mode ? reinterpret_cast<const char*>(mode) : "unknown") + ")");
    }
    Exec(db, path, "PRAGMA synchronous=NORMAL");
    // A small store writes a page or two a commit: checkpoint every 64 pages instead of 1000, and
    // cut the log back after each checkpoint, so it stays near 256 KB instead of growing to 4 MB.
    Exec(db, path, "PRAGMA wal_autocheckpoint=64");
    Exec(db, path, "PRAGMA journal_size_limit=262144");
    // Table and id are committed together: a table left behind with id 0 would be refused by
    // CheckExisting on the next start. On an existing store this changes no rows. The value column
    // has no declared type, so SQLite keeps each value in the storage class it was bound with.
    Exec(db, path,
         "BEGIN IMMEDIATE;"
         "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
         "PRAGMA application_id=1231973200;"
         "COMMIT;");
    static_assert(ApplicationId == 1231973200);

    Statements statements;
    try {
        statements.get = Prepare(db, path, "SELECT type, value FROM prefs WHERE key = ?1");
        statements.set = Prepare(db, path,
                                 "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                                 "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
        statements.remove = Prepare(db, path, "DELETE FROM prefs WHERE key = ?1");
        statements.removeAll = Prepare(db, path, "DELETE FROM prefs");
    } catch (...) {
        // Statements holds plain pointers and has no destructor, so those prepared before the
        // failure are finalized here, ahead of their connection. The ones not reached are still
        // null.
        for (sqlite3_stmt* s : {statements.get, statements.set, statements.remove, statements.removeAll})
            sqlite3_finalize(s);
        throw;
    }
    // From here the Preferences object owns the connection and the statements.
    return Preferences(path, connection.Release(), statements);
}

Preferences::Preferences(std::string path, sqlite3* db, Statements statements)
    : _path(std::move(path)), _db(db), _statements(statements) {}

// Leaves the source closed: its handles are null, so its destructor frees nothing and its calls
// fail with "the store is closed".
Preferences::Preferences(Preferences&& other) noexcept
    : _path(std::move(other._path)),
      _db(std::exchange(other._db, nullptr)),
      _statements(std::exchange(other._statements, {})),
      _transactionDepth(std::exchange(other._transactionDepth, 0)) {}

Preferences& Preferences::operator=(Preferences&& other) noexcept {
    if (this != &other) {
        // Closes this store's own handles before taking over the new ones; the self-check above
        // keeps an object from closing what it is about to keep.
        Release();
        _path = std::move(other._path);
        _db = std::exchange(other._db, nullptr);
        _statements = std::exchange(other._statements, {});
        _transactionDepth = std::exchange(other._transactionDepth, 0);
    }
    return *this;
}

Preferences::~Preferences() { Release(); }

// Statements go before the connection they belong to. Everything is nulled afterwards, so a second
// call, or one on a moved-from store, does nothing.
void Preferences::Release() noexcept {
    for (sqlite3_stmt* s : {_statements.get, _statements.set, _statements.remove, _statements.removeAll})
        sqlite3_finalize(s);
    _statements = {};
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

// Call it right after the failing SQLite call, before the statement is reset, since the reason is
// the connection's last error.
void Preferences::Failed(const char* what, const std::string& key) const {
    Log::Error(std::string("Preferences: ") + what + " '" + key + "' failed in '" + _path +
               "': " + (_db ? Reason(_db) : "the store is closed"));
}

// Leaves the statement standing on its row, so the caller must already hold a ResetGuard on it;
// binding a statement that was not reset fails. An absent key is not logged, while a real failure
// is, and both return false.
bool Preferences::Lookup(const std::string& key) const {
    if (!_db) {
        Failed("reading", key);
        return false;
    }
    sqlite3_stmt* statement = _statements.get;
    if (!BindKey(statement, key)) {
        Failed("reading", key);
        return false;
    }
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Failed("reading", key);
    return false;
}

// A row with an unknown type code counts as absent here, although Read still returns it.
bool Preferences::HasKey(const std::string& key) const { return TypeOf(key).has_value(); }

std::optional<Preferences::ValueType> Preferences::TypeOf(const std::string& key) const {
    ResetGuard guard{_statements.get};
    if (!Lookup(key)) return std::nullopt;
    const int type = sqlite3_column_int(_statements.get, 0);
    // Casting a code such as 7 would give a value outside the enum, so it is reported as no type.
    if (type < 0 || type > 2) return std::nullopt;
    return static_cast<ValueType>(type);
}

int32_t Preferences::GetInt(const std::string& key, int32_t defaultValue) const {
    ResetGuard guard{_statements.get};
    // The type must match exactly and nothing is converted: a key stored as the float 2.0 gives
    // the default here.
    if (!Lookup(key) || sqlite3_column_int(_statements.get, 0) != static_cast<int>(ValueType::Int)) return defaultValue;
    // SetInt stores only 32-bit values, but a file changed elsewhere may hold more; 2147483648
    // would come out as -2147483648. Read returns the full number.
    return static_cast<int32_t>(sqlite3_column_int64(_statements.get, 1));
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
    ResetGuard guard{_statements.get};
    if (!Lookup(key) || sqlite3_column_int(_statements.get, 0) != static_cast<int>(ValueType::Float))
        return defaultValue;
    // NULL is how SetFloat stores NaN; without this line SQLite would convert it to 0.0.
    if (sqlite3_column_type(_statements.get, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(_statements.get, 1));
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
    ResetGuard guard{_statements.get};
    if (!Lookup(key) || sqlite3_column_int(_statements.get, 0) != static_cast<int>(ValueType::String))
        return defaultValue;
    // The bytes are taken with their length, so embedded zeros survive. A null pointer stands for
    // an empty value, which is returned as an empty string and not as the default.
    const auto* text = static_cast<const char*>(sqlite3_column_blob(_statements.get, 1));
    const int size = sqlite3_column_bytes(_statements.get, 1);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

std::string Preferences::StoredValue::Describe() const {
    switch (kind) {
        case Kind::Null:
            return "NULL";
        case Kind::Integer:
            return std::to_string(integer);
        case Kind::Real: {
            char buffer[32];
            // Nine significant digits tell any two floats apart, so a stored 0.1f shows as
            // 0.100000001 while 1.5 stays 1.5.
            std::snprintf(buffer, sizeof buffer, "%.9g", real);
            return buffer;
        }
        case Kind::Text: {
            // Counted in bytes: 40 are shown whole, 41 are cut to the first 40 plus "...".
            constexpr size_t Shown = 40;
            return "text \"" + (bytes.size() > Shown ? bytes.substr(0, Shown) + "..." : bytes) + "\"";
        }
        case Kind::Blob:
            return "a blob of " + std::to_string(bytes.size()) + " bytes";
    }
    return "NULL";
}

// Reports the type code and the storage class separately without requiring them to agree: a row
// marked Int that holds text gives type Int and kind Text, where GetInt would pass it on as a
// number.
std::optional<Preferences::StoredValue> Preferences::Read(const std::string& key) const {
    ResetGuard guard{_statements.get};
    if (!Lookup(key)) return std::nullopt;
    sqlite3_stmt* row = _statements.get;
    StoredValue value;
    const int type = sqlite3_column_int(row, 0);
    if (type >= 0 && type <= 2) value.type = static_cast<ValueType>(type);
    // Asked before the value is fetched, because a column read that converts may change what
    // SQLite reports as its type.
    const int storage = sqlite3_column_type(row, 1);
    switch (storage) {
        case SQLITE_INTEGER:
            value.kind = StoredValue::Kind::Integer;
            value.integer = sqlite3_column_int64(row, 1);
            break;
        case SQLITE_FLOAT:
            value.kind = StoredValue::Kind::Real;
            value.real = sqlite3_column_double(row, 1);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            value.kind = storage == SQLITE_TEXT ? StoredValue::Kind::Text : StoredValue::Kind::Blob;
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, 1));
            if (bytes) value.bytes.assign(bytes, static_cast<size_t>(sqlite3_column_bytes(row, 1)));
            break;
        }
        default:
            value.kind = StoredValue::Kind::Null;
    }
    return value;
}

// Takes false for bound when a bind failed or the store is closed, and then never touches the
// statement. Outside a transaction the step itself commits; inside one the write waits for the
// outermost scope. The guard resets only after Failed has read the error, and it also clears a
// half-finished set of bindings.
bool Preferences::Run(sqlite3_stmt* statement, bool bound, const char* what, const std::string& key) {
    ResetGuard guard{statement};
    if (!bound || sqlite3_step(statement) != SQLITE_DONE) {
        Failed(what, key);
        return false;
    }
    return true;
}

bool Preferences::SetInt(const std::string& key, int32_t value) {
    if (!_db) return Run(nullptr, false, "storing", key);
    sqlite3_stmt* s = _statements.set;
    // The chain stops at the first bind that fails, so the connection's last error is still that
    // one when Run logs it.
    const bool bound = BindKey(s, key) && sqlite3_bind_int(s, 2, static_cast<int>(ValueType::Int)) == SQLITE_OK &&
                       sqlite3_bind_int64(s, 3, value) == SQLITE_OK;
    return Run(s, bound, "storing", key);
}

// A double holds every float exactly, so 0.1f comes back from GetFloat as the same float.
bool Preferences::SetFloat(const std::string& key, float value) {
    if (!_db) return Run(nullptr, false, "storing", key);
    sqlite3_stmt* s = _statements.set;
    // SQLite turns NaN into NULL; GetFloat reads a NULL float back as NaN.
    const bool bound = BindKey(s, key) && sqlite3_bind_int(s, 2, static_cast<int>(ValueType::Float)) == SQLITE_OK &&
                       (std::isnan(value) ? sqlite3_bind_null(s, 3)
                                          : sqlite3_bind_double(s, 3, static_cast<double>(value))) == SQLITE_OK;
    return Run(s, bound, "storing", key);
}

bool Preferences::SetString(const std::string& key, const std::string& value) {
    if (!_db) return Run(nullptr, false, "storing", key);
    sqlite3_stmt* s = _statements.set;
    const bool bound =
        BindKey(s, key) && sqlite3_bind_int(s, 2, static_cast<int>(ValueType::String)) == SQLITE_OK &&
        sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    return Run(s, bound, "storing", key);
}

bool Preferences::DeleteKey(const std::string& key) {
    if (!_db) return Run(nullptr, false, "deleting", key);
    // Deleting an absent key also ends in SQLITE_DONE and returns true.
    return Run(_statements.remove, BindKey(_statements.remove, key), "deleting", key);
}

bool Preferences::DeleteAll() {
    if (!_db) return Run(nullptr, false, "deleting", "every key");
    // The statement has no parameters, so it counts as bound; "every key" only fills the key's
    // place in the log.
    return Run(_statements.removeAll, true, "deleting", "every key");
}

// Reports failure without throwing, because the Transaction destructor relies on it too.
bool Preferences::Savepoint(const char* sql, const char* what) {
    if (!_db) {
        Failed(what, "a transaction");
        return false;
    }
    if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    Failed(what, "a transaction");
    return false;
}

// All scopes use one savepoint name, and SQLite resolves it to the most recent one, so nested
// scopes must end in the reverse order of opening. If the savepoint fails, _store stays null and
// the depth is unchanged.
Preferences::Transaction::Transaction(Preferences& store) {
    if (!store.Savepoint("SAVEPOINT prefs_scope", "opening")) return;
    _store = &store;
    ++store._transactionDepth;
}

// The scope only changes hands, so the store's depth stays as it is.
Preferences::Transaction::Transaction(Transaction&& other) noexcept : _store(std::exchange(other._store, nullptr)) {}

Preferences::Transaction::~Transaction() {
    // Null after a commit, a move or a failed opening; nothing is left to undo.
    if (!_store) return;
    // ROLLBACK TO keeps the savepoint open; the RELEASE after it ends the scope with nothing written.
    _store->Savepoint("ROLLBACK TO prefs_scope", "rolling back");
    _store->Savepoint("RELEASE prefs_scope", "closing");
    --_store->_transactionDepth;
}

bool Preferences::Transaction::Commit() {
    if (!_store) return false;
    // Cleared first so that the destructor does not roll back after this call, whichever way it
    // ends.
    Preferences* store = std::exchange(_store, nullptr);
    --store->_transactionDepth;
    // For an inner scope this merges its writes into the enclosing one; for the outermost it is
    // the real commit, which can fail, for example on a full disk.
    if (store->Savepoint("RELEASE prefs_scope", "committing")) return true;
    // A failed release leaves the savepoint open: undo its writes so the store is consistent.
    store->Savepoint("ROLLBACK TO prefs_scope", "rolling back");
    store->Savepoint("RELEASE prefs_scope", "closing");
    return false;
}

}  // namespace platform
