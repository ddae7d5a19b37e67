#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/prefs/Preferences.h"

namespace platform {

// The process's preferences store as static calls, the way game code reaches it.
class Prefs {
public:
    static constexpr const char* FileName = "prefs.sqlite3";

    // Opens "<dataDir>/prefs.sqlite3" (creating the folder) as the current store, replacing
    // any open one. Throws PreferencesError when the file cannot be used.
    static void Open(const std::string& dataDir);
    static void Close();
    static bool IsOpen();
    // The current store, or null when none is open.
    static Preferences* Current();

    // Without an open store the calls log an error and give the default / false.
    static bool HasKey(const std::string& key);
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static std::optional<Preferences::StoredValue> Read(const std::string& key);
    static bool SetInt(const std::string& key, int32_t value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);
    static bool DeleteKey(const std::string& key);
    static bool DeleteAll();
    static void Save();

    // A transaction scope on the current store (see Preferences::Transaction); without an open
    // store the scope is not open and Commit gives false.
    class Transaction {
    public:
        Transaction();
        bool IsOpen() const { return _scope.has_value() && _scope->IsOpen(); }
        bool Commit();

    private:
        std::optional<Preferences::Transaction> _scope;
    };
};

}  // namespace platform
