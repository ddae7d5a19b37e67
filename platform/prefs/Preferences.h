#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// Raised when a preferences file cannot be opened; what() names the file and the reason.
class PreferencesError : public std::runtime_error {
public:
    PreferencesError(const std::string& path, const std::string& reason);
    const std::string& Path() const { return _path; }
    const std::string& Reason() const { return _reason; }

private:
    std::string _path;
    std::string _reason;
};

// A key-value store in one SQLite file. A key holds one typed value (int, float or string);
// reading it as another type gives the default. Every set is committed before it returns.
class Preferences {
public:
    enum class ValueType { Int = 0, Float = 1, String = 2 };

    // A key's value exactly as the file holds it, for callers that check what they load.
    struct StoredValue {
        enum class Kind { Null, Integer, Real, Text, Blob };
        // The type the key was written as; none when the file holds a code of no known type.
        std::optional<ValueType> type;
        Kind kind = Kind::Null;
        int64_t integer = 0;
        double real = 0;
        std::string bytes;  // text or blob
        // For messages: 2147483648, 1.5, text "abc", NULL, a blob of 3 bytes.
        std::string Describe() const;
    };

    // Opens the file, creating it when it does not exist. A file that is not a preferences
    // database, or is damaged, is left untouched and reported as a PreferencesError.
    static Preferences Open(const std::string& path);

    Preferences(Preferences&& other) noexcept;
    Preferences& operator=(Preferences&& other) noexcept;
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;
    ~Preferences();

    const std::string& Path() const { return _path; }

    bool HasKey(const std::string& key) const;
    std::optional<ValueType> TypeOf(const std::string& key) const;

    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    // The stored value as it is, or none when the key is absent.
    std::optional<StoredValue> Read(const std::string& key) const;

    // Setters and deletes return true once the change is committed; a failure is logged
    // with the file and SQLite's reason and returns false.
    bool SetInt(const std::string& key, int32_t value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& key);
    bool DeleteAll();

    // Every change is already committed; kept for callers written against a buffered store.
    void Save() {}

    // A scope whose writes land together or not at all. Scopes nest (SQLite savepoints): an
    // inner commit becomes durable with the outermost one. A scope left without Commit rolls
    // its writes back.
    class Transaction {
    public:
        explicit Transaction(Preferences& store);
        Transaction(Transaction&& other) noexcept;
        Transaction& operator=(Transaction&&) = delete;
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();

        // Whether the scope was opened; writes inside a failed scope still commit one by one.
        bool IsOpen() const { return _store != nullptr; }
        // Lands the scope's writes; false (logged with SQLite's reason) when they were rolled back.
        bool Commit();

    private:
        Preferences* _store = nullptr;
    };

    Transaction BeginTransaction() { return Transaction(*this); }
    // Open transaction scopes on this store.
    int TransactionDepth() const { return _transactionDepth; }

private:
    struct Statements {
        sqlite3_stmt* get = nullptr;
        sqlite3_stmt* set = nullptr;
        sqlite3_stmt* remove = nullptr;
        sqlite3_stmt* removeAll = nullptr;
    };

    Preferences(std::string path, sqlite3* db, Statements statements);
    void Release() noexcept;
    // Steps a bound write and resets it; logs and returns false when binding or stepping failed.
    bool Run(sqlite3_stmt* statement, bool bound, const char* what, const std::string& key);
    // Steps the lookup for key; true with the row ready to read, false when absent.
    bool Lookup(const std::string& key) const;
    void Failed(const char* what, const std::string& key) const;

    // Runs a savepoint statement; logs and returns false on failure.
    bool Savepoint(const char* sql, const char* what);

    std::string _path;
    sqlite3* _db = nullptr;
    Statements _statements;
    int _transactionDepth = 0;
};

}  // namespace platform
