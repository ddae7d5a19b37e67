/*
 * Wraps SQLite's C interface so that failures become exceptions and cleanup follows scope. A
 * Statement is prepared once, bound, stepped through row by row and read by column; Reset readies
 * it for another round. A Transaction placed around such statements makes their changes stick only
 * through Commit. Both borrow the connection, which has to outlive them.
 */
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/gmdevserver/server/Utf8.h"

namespace gmdev {

// A prepared statement of the server's store; Bind* take 1-based indices like SQLite.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : _db(db) {
        // On failure SQLite sets the statement to null, so nothing leaks although the destructor
        // does not run after a throwing constructor.
        if (sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("gm-dev-server store: cannot prepare: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, int64_t value) {
        Check(sqlite3_bind_int64(_statement, index, value));
        return *this;
    }
    Statement& Bind(int index, const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary string may be
        // passed. The explicit size keeps embedded zero bytes.
        Check(sqlite3_bind_text(_statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int index, const std::optional<std::string>& value) {
        // An empty string is bound as empty text; only a missing value becomes NULL.
        if (value) return Bind(index, *value);
        Check(sqlite3_bind_null(_statement, index));
        return *this;
    }

    // True while a row is available.
    bool Step() {
        const int result = sqlite3_step(_statement);
        if (result == SQLITE_ROW) return true;
        if (result == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("gm-dev-server store: ") + sqlite3_errmsg(_db));
    }
    void Reset() {
        // Bindings can be changed only after a reset, and a reset alone keeps the old values.
        // Clearing them makes a forgotten parameter NULL instead of a leftover.
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }

    // Column indices start at 0, unlike those of Bind. NULL reads as 0, so use IsNull where the
    // difference matters.
    int64_t Int(int column) const { return sqlite3_column_int64(_statement, column); }
    double Real(int column) const { return sqlite3_column_double(_statement, column); }
    bool IsNull(int column) const { return sqlite3_column_type(_statement, column) == SQLITE_NULL; }
    // Always valid UTF-8, whatever an older version let in.
    std::string Text(int column) const {
        const auto* text = sqlite3_column_text(_statement, column);
        // NULL gives an empty string here; OptionalText keeps the two apart.
        if (!text) return {};
        // Asked after sqlite3_column_text, because converting the value to text can change its
        // length.
        const auto bytes = static_cast<size_t>(sqlite3_column_bytes(_statement, column));
        return ValidUtf8(std::string_view(reinterpret_cast<const char*>(text), bytes));
    }
    nlohmann::ordered_json OptionalText(int column) const {
        // The type is tested first, since SQLite leaves it undefined once a read has converted the
        // value.
        return IsNull(column) ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(Text(column));
    }

private:
    void Check(int result) {
        if (result != SQLITE_OK) {
            throw std::runtime_error(std::string("gm-dev-server store: cannot bind: ") + sqlite3_errmsg(_db));
        }
    }

    sqlite3* _db;
    sqlite3_stmt* _statement = nullptr;
};

// Rolls back unless committed, so a failed call leaves nothing half-written.
class Transaction {
public:
    // IMMEDIATE takes the write lock at the start, so a competing writer is noticed here and not
    // halfway through. SQLite does not nest these, so only one may be open per connection.
    explicit Transaction(sqlite3* db) : _db(db) { Run("BEGIN IMMEDIATE"); }
    ~Transaction() {
        // The result is ignored because a destructor must not throw.
        if (!_committed) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        Run("COMMIT");
        // Set only after COMMIT succeeds; if it throws, the destructor still rolls back.
        _committed = true;
    }

private:
    void Run(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // Copied before SQLite's buffer is freed.
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error("gm-dev-server store: " + message);
        }
    }

    sqlite3* _db;
    bool _committed = false;
};

}  // namespace gmdev
