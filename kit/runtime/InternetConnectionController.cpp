/*
 * Keeps one process-wide record of network reachability and announces when it turns into a
 * connection or a loss of one. Initialize takes a first reading and starts PollRoutine; both feed
 * SetInternetReachability, which passes a changed value to SetHasConnection, which raises
 * StatusChanged. DoAfterConnectionAvailable waits on that event, and Reset stops the routine and
 * drops the handlers.
 */
#include "kit/runtime/InternetConnectionController.h"

#include "kit/runtime/DoAfterReady.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/core/ProcessState.h"

namespace ZephyrUtils {

using platform::NetworkReachability;
using ZephyrCoroutine::CoroutineController;

namespace {

struct MonitorState {
    bool hasConnection = false;
    NetworkReachability reachability = NetworkReachability::NotReachable;
    bool isInitialized = false;
    std::string pollKey;
};

MonitorState& State() {
    static MonitorState state;
    return state;
}

}  // namespace

ZephyrLog::ZepLog& InternetConnectionController::Log() {
    static ZephyrLog::ZepLog log("InternetConnectionController", ZephyrLog::DebugLevels::Info);
    return log;
}

platform::Event<bool>& InternetConnectionController::StatusChanged() {
    static platform::StaticEvent<bool> event;
    return event;
}

void InternetConnectionController::Initialize() {
    MonitorState& state = State();
    if (state.isInitialized) return;
    // Set before the first reading, so a StatusChanged handler that calls Initialize again returns
    // at once.
    state.isInitialized = true;
    // Read here as well as in the routine, so the state is current when Initialize returns.
    SetInternetReachability(platform::Application::InternetReachability());
    platform::Routine poll = PollRoutine();
    state.pollKey = CoroutineController::GenerateKey(poll);
    CoroutineController::StartCoroutine(std::move(poll));
}

bool InternetConnectionController::IsInitialized() { return State().isInitialized; }

platform::Routine InternetConnectionController::PollRoutine() {
    while (true) {
        SetInternetReachability(platform::Application::InternetReachability());
        co_yield platform::WaitSecondsRealtime{1.0f};
    }
}

bool InternetConnectionController::HasConnection() { return State().hasConnection; }

void InternetConnectionController::SetHasConnection(bool value) {
    MonitorState& state = State();
    if (value == state.hasConnection) return;
    // Stored before the raise, because DoAfterConnectionAvailable's handler checks this flag when
    // the event arrives.
    state.hasConnection = value;
    Log().Info(value ? "Internet connection is available" : "Internet connection is lost");
    StatusChanged().Raise(value);
}

NetworkReachability InternetConnectionController::InternetReachability() { return State().reachability; }

void InternetConnectionController::SetInternetReachability(NetworkReachability value) {
    MonitorState& state = State();
    if (value == state.reachability) return;
    state.reachability = value;
    // A switch between two reachable kinds passes true again, which SetHasConnection ignores.
    SetHasConnection(value != NetworkReachability::NotReachable);
}

platform::Connection InternetConnectionController::DoAfterConnectionAvailable(std::function<void()> action) {
    return DoAfterReady<bool>([] { return State().hasConnection; }, StatusChanged(), std::move(action));
}

void InternetConnectionController::Reset() {
    MonitorState& state = State();
    if (!state.pollKey.empty() && CoroutineController::IsCoroutineRunning(state.pollKey))
        CoroutineController::StopCoroutine(state.pollKey);
    // Assigned directly, so the reset raises no event.
    state = MonitorState{};
    StatusChanged().Clear();
}

}  // namespace ZephyrUtils
