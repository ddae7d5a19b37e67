/*
 * Keeps typed values in step with the remote settings provider. Each typed constructor stores its
 * key and default, then calls Bind, which tries a first read and subscribes for later ones. Both
 * paths run TryUpdateValue, which lets the type's UpdateValue fetch the value and then raises the
 * event.
 */
#include "kit/backend/RemoteVariable.h"

#include "kit/backend/ValueText.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmRemoteSettings.h"

namespace ZephyrGM {

RemoteVariable::RemoteVariable(std::string remoteKey)
    : Log("RemoteVariable", ZephyrLog::DebugLevels::Info), _remoteKey(std::move(remoteKey)) {}

// Called from the derived constructors because UpdateValue is pure virtual while the base is being
// built. The first try covers settings that arrived before this object existed.
void RemoteVariable::Bind() {
    if (_remoteKey.empty()) return;
    TryUpdateValue(false);
    _receivedConnection =
        ZepGm::RemoteSettings().RemoteSettingsReceived().Subscribe([this](bool success) { TryUpdateValue(success); });
}

// The argument is ignored: the provider's own state decides, so the false passed by Bind can still
// update.
void RemoteVariable::TryUpdateValue(bool) {
    ZepGmRemoteSettings& provider = ZepGm::RemoteSettings();
    if (!provider.IsRemoteSettingsReceived()) return;
    if (!provider.HasKey(_remoteKey)) {
        Log.Error("Key: '" + _remoteKey + "' does not exist in KorRemoteSettings.");
        return;
    }
    UpdateValue();
    // Set before the event, so handlers see the new value and IsUpdated() as true.
    _isUpdated = true;
    _valueUpdated.Raise();
}

RemoteBool::RemoteBool(std::string remoteKey, bool defaultValue) : RemoteValue(std::move(remoteKey), defaultValue) {
    Bind();
}
std::string RemoteBool::ConvertToString() const { return _value ? "True" : "False"; }
// The false is the getter's fallback, not _defaultValue.
void RemoteBool::UpdateValue() { _value = ZepGm::RemoteSettings().GetBool(RemoteKey(), false); }

RemoteInt::RemoteInt(std::string remoteKey, int32_t defaultValue) : RemoteValue(std::move(remoteKey), defaultValue) {
    Bind();
}
std::string RemoteInt::ConvertToString() const { return std::to_string(_value); }
void RemoteInt::UpdateValue() { _value = ZepGm::RemoteSettings().GetInt(RemoteKey(), 0); }

RemoteFloat::RemoteFloat(std::string remoteKey, float defaultValue) : RemoteValue(std::move(remoteKey), defaultValue) {
    Bind();
}
std::string RemoteFloat::ConvertToString() const { return ValueText::FormatFloat(_value); }
void RemoteFloat::UpdateValue() { _value = ZepGm::RemoteSettings().GetFloat(RemoteKey(), 0.0f); }

RemoteString::RemoteString(std::string remoteKey, std::string defaultValue)
    : RemoteValue(std::move(remoteKey), std::move(defaultValue)) {
    Bind();
}
std::string RemoteString::ConvertToString() const { return _value; }
void RemoteString::UpdateValue() { _value = ZepGm::RemoteSettings().GetString(RemoteKey(), ""); }

}  // namespace ZephyrGM
