#pragma once

#include <cstdint>
#include <string>

#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"

namespace ZephyrGM {

// A named value that starts with a built-in default and takes the backend's remote setting as
// soon as one is available (and again at every later take-in).
class RemoteVariable {
public:
    virtual ~RemoteVariable() = default;
    RemoteVariable(const RemoteVariable&) = delete;
    RemoteVariable& operator=(const RemoteVariable&) = delete;

    // Raised after each update from remote settings.
    platform::Event<>& ValueUpdated() { return _valueUpdated; }
    bool IsUpdated() const { return _isUpdated; }
    const std::string& RemoteKey() const { return _remoteKey; }

    virtual std::string ConvertToString() const = 0;
    std::string ToString() const { return ConvertToString(); }

    // Takes the provider's value when settings were received and hold the key.
    void TryUpdateValue(bool isSuccess);

protected:
    explicit RemoteVariable(std::string remoteKey);
    // Called by the typed constructors once they are complete: the first update and the
    // subscription (nothing for an empty key).
    void Bind();
    virtual void UpdateValue() = 0;

    ZephyrLog::ZepLog Log;

private:
    std::string _remoteKey;
    bool _isUpdated = false;
    platform::Event<> _valueUpdated;
    platform::ScopedConnection _receivedConnection;
};

template <typename T>
class RemoteValue : public RemoteVariable {
public:
    const T& Value() const { return _value; }
    const T& Default() const { return _defaultValue; }
    const T& DefaultValue() const { return _defaultValue; }
    operator const T&() const { return _value; }  // NOLINT: reads as its value by design

protected:
    RemoteValue(std::string remoteKey, T defaultValue)
        : RemoteVariable(std::move(remoteKey)), _defaultValue(defaultValue), _value(std::move(defaultValue)) {}

    T _defaultValue;
    T _value;
};

class RemoteBool final : public RemoteValue<bool> {
public:
    RemoteBool(std::string remoteKey, bool defaultValue);
    std::string ConvertToString() const override;

protected:
    void UpdateValue() override;
};

class RemoteInt final : public RemoteValue<int32_t> {
public:
    RemoteInt(std::string remoteKey, int32_t defaultValue);
    std::string ConvertToString() const override;

protected:
    void UpdateValue() override;
};

class RemoteFloat final : public RemoteValue<float> {
public:
    RemoteFloat(std::string remoteKey, float defaultValue);
    std::string ConvertToString() const override;

protected:
    void UpdateValue() override;
};

class RemoteString final : public RemoteValue<std::string> {
public:
    RemoteString(std::string remoteKey, std::string defaultValue);
    std::string ConvertToString() const override;

protected:
    void UpdateValue() override;
};

}  // namespace ZephyrGM
