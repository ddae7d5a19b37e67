/*
 * Holds one Preferences store for the process and forwards static calls to it. Open builds a store
 * and makes it current, and Close drops it. Calls on a key look the store up each time, so they
 * follow a replacement at once; without a store they log an error and return the caller's default,
 * false or no value.
 */
#include "platform/prefs/Prefs.h"
#include "platform/core/ProcessState.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/core/Log.h"

namespace platform {

namespace {

// The statics are created on first use. The reset entry is built once, after the store, with a
// callback that closes it; the lambda needs no capture because the store is static.
std::unique_ptr<Preferences>& CurrentStore() {
    static std::unique_ptr<Preferences> store;
    static ResetEntry reset([] { store.reset(); });
    return store;
}

// The store for a call, or null after logging that none is open.
Preferences* StoreFor(const char* call, const std::string& key) {
    Preferences* store = CurrentStore().get();
    if (!store) Log::Error(std::string("Prefs.") + call + "('" + key + "'): no preferences store is open");
    return store;
}

}  // namespace

void Prefs::Open(const std::string& dataDir) {
    const std::filesystem::path path = std::filesystem::path(dataDir) / FileName;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) throw PreferencesError(path.string(), "cannot be created: folder '" + dataDir + "': " + ec.message());
    // The new store is fully open before it replaces the old one, so if this throws, the previous
    // store stays current. Reopening the same file therefore holds two connections to it for a
    // moment.
    auto store = std::make_unique<Preferences>(Preferences::Open(path.string()));
    CurrentStore() = std::move(store);
}

void Prefs::Close() { CurrentStore().reset(); }

bool Prefs::IsOpen() { return CurrentStore() != nullptr; }

Preferences* Prefs::Current() { return CurrentStore().get(); }

bool Prefs::HasKey(const std::string& key) {
    Preferences* store = StoreFor("HasKey", key);
    // False can mean an absent key or no open store; only the log tells them apart.
    return store && store->HasKey(key);
}

int32_t Prefs::GetInt(const std::string& key, int32_t defaultValue) {
    Preferences* store = StoreFor("GetInt", key);
    return store ? store->GetInt(key, defaultValue) : defaultValue;
}

float Prefs::GetFloat(const std::string& key, float defaultValue) {
    Preferences* store = StoreFor("GetFloat", key);
    return store ? store->GetFloat(key, defaultValue) : defaultValue;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    Preferences* store = StoreFor("GetString", key);
    return store ? store->GetString(key, defaultValue) : defaultValue;
}

std::optional<Preferences::StoredValue> Prefs::Read(const std::string& key) {
    Preferences* store = StoreFor("Read", key);
    return store ? store->Read(key) : std::nullopt;
}

bool Prefs::SetInt(const std::string& key, int32_t value) {
    Preferences* store = StoreFor("SetInt", key);
    return store && store->SetInt(key, value);
}

bool Prefs::SetFloat(const std::string& key, float value) {
    Preferences* store = StoreFor("SetFloat", key);
    return store && store->SetFloat(key, value);
}

bool Prefs::SetString(const std::string& key, const std::string& value) {
    Preferences* store = StoreFor("SetString", key);
    return store && store->SetString(key, value);
}

bool Prefs::DeleteKey(const std::string& key) {
    Preferences* store = StoreFor("DeleteKey", key);
    return store && store->DeleteKey(key);
}

bool Prefs::DeleteAll() {
    Preferences* store = StoreFor("DeleteAll", "");
    return store && store->DeleteAll();
}

void Prefs::Save() {
    // Stays silent without a store, unlike the calls that go through StoreFor.
    if (Preferences* store = CurrentStore().get()) store->Save();
}

Prefs::Transaction::Transaction() {
    // The scope is built in place on the current store. It may exist and still not be open, if its
    // savepoint failed.
    if (Preferences* store = StoreFor("Transaction", "")) _scope.emplace(*store);
}

// False for a missing scope, and also for one that never opened or was already committed.
bool Prefs::Transaction::Commit() { return _scope && _scope->Commit(); }

}  // namespace platform
