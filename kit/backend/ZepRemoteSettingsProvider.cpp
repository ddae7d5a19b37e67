#include "kit/backend/ZepRemoteSettingsProvider.h"

#include "kit/runtime/DoAfterReady.h"
#include "kit/runtime/coroutines/CoroutineController.h"

namespace ZephyrGM {

using ZephyrCoroutine::CoroutineController;

ZepRemoteSettingsProvider::ZepRemoteSettingsProvider()
    : Log("ZepRemoteSettingsProvider", ZephyrLog::DebugLevels::Info) {}

ZepRemoteSettingsProvider::~ZepRemoteSettingsProvider() { *_alive = false; }

platform::Connection ZepRemoteSettingsProvider::DoAfterInitialized(std::function<void()> action) {
    return ZephyrUtils::DoAfterReady<bool>([this] { return _isInitialized; }, _initialized, std::move(action));
}

void ZepRemoteSettingsProvider::SetRemoteSettingsReceived(bool isSuccess) {
    _isRemoteSettingsReceived = isSuccess;
    _remoteSettingsReceived.Raise(isSuccess);
    // Take-ins are a handshake apart, but a fast loopback answer can beat the step of an
    // offline take-in: the newer take-in then carries the raise instead of colliding on the key.
    if (CoroutineController::IsCoroutineRunning(InitializationKey))
        CoroutineController::StopCoroutine(InitializationKey);
    std::weak_ptr<bool> alive = _alive;
    CoroutineController::DoAfterFixedUpdate(
        [this, alive, isSuccess] {
            auto token = alive.lock();
            if (!token || !*token) return;
            _isInitialized = true;
            _initialized.Raise(isSuccess);
        },
        std::string(InitializationKey), false);
}

}  // namespace ZephyrGM
