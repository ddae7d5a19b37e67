// The static start-up gate of the backend controller: the game waits on it before it starts.
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/runtime/DoAfterReady.h"
#include "platform/core/ProcessState.h"

namespace ZephyrGM {

namespace {
bool gateOpen = false;
}

bool ZepGmControllerBase::IsInitialized() { return gateOpen; }

void ZepGmControllerBase::SetIsInitialized(bool value) {
    if (value == gateOpen) return;
    gateOpen = value;
    Initialized().Raise();
}

platform::Event<>& ZepGmControllerBase::Initialized() {
    static platform::StaticEvent<> event;
    return event;
}

platform::Connection ZepGmControllerBase::DoAfterInitialized(std::function<void()> action) {
    return ZephyrUtils::DoAfterReady<>([] { return gateOpen; }, Initialized(), std::move(action));
}

void ZepGmControllerBase::ResetStartupGate() {
    gateOpen = false;
    Initialized().Clear();
}

}  // namespace ZephyrGM
