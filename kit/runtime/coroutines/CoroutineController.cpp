/*
 * Keeps a registry of running routines by key, so that a key has at most one record at a time. A
 * keyed start wraps the routine in a ZepCoroutine, subscribes to its end, starts it on the worker
 * and then registers it. A record leaves the registry either through StopCoroutine, at once, or
 * through OnRecordFinished when it ends by itself; both raise CoroutineFinished. Delayed actions
 * without a key skip the registry and go straight to the worker.
 */
#include "kit/runtime/coroutines/CoroutineController.h"

#include <utility>
#include <vector>

#include "kit/runtime/coroutines/CoroutineWorker.h"
#include "platform/core/ProcessState.h"
#include "platform/time/Time.h"

namespace ZephyrCoroutine {

using platform::Routine;

namespace {

CoroutineController::Registry& Table() {
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static CoroutineController::Registry table;
    return table;
}

// The finish handler's subscription on each registered record, so it can remove itself.
ZephyrUtils::OrderedDictionary<const ZepCoroutine*, platform::Connection>& FinishConnections() {
    static ZephyrUtils::OrderedDictionary<const ZepCoroutine*, platform::Connection> connections;
    return connections;
}

bool IsRegistered(const std::string& key) { return Table().ContainsKey(key); }

}  // namespace

const CoroutineController::Registry& CoroutineController::Coroutines() { return Table(); }

ZephyrLog::ZepLog& CoroutineController::Log() {
    static ZephyrLog::ZepLog log("CoroutineController", ZephyrLog::DebugLevels::Warning);
    return log;
}

platform::Event<ZepCoroutine&>& CoroutineController::CoroutineStarted() {
    static platform::StaticEvent<ZepCoroutine&> event;
    return event;
}

platform::Event<ZepCoroutine&, bool>& CoroutineController::CoroutineFinished() {
    static platform::StaticEvent<ZepCoroutine&, bool> event;
    return event;
}

// Joins the two names with no separator: type "Game" and routine "Run" give "GameRun". An empty
// result still serves as a key in StartCoroutine, so routines without a declaring class share one
// slot.
std::string CoroutineController::GenerateKey(const Routine& routine) {
    if (!routine.Valid()) return {};
    const auto& identity = routine.Identity();
    if (identity.declaringType.empty()) return {};
    return identity.declaringType + identity.name;
}

void CoroutineController::StartCoroutine(Routine routine, bool overrideIfExists, Callback onFinished) {
    StartCoroutine(std::move(routine), std::optional<std::string>(), overrideIfExists, std::move(onFinished));
}

// A string literal would otherwise prefer the built-in conversion to bool and land in the overload
// without a key. A null pointer means that the key is generated.
void CoroutineController::StartCoroutine(Routine routine, const char* key, bool overrideIfExists, Callback onFinished) {
    StartCoroutine(std::move(routine), key ? std::optional<std::string>(key) : std::nullopt, overrideIfExists,
                   std::move(onFinished));
}

void CoroutineController::StartCoroutine(Routine routine, std::optional<std::string> key, bool overrideIfExists,
                                         Callback onFinished) {
    // The key has to be generated before the routine is moved away below.
    std::string k = key ? std::move(*key) : GenerateKey(routine);
    if (IsRegistered(k)) {
        if (!overrideIfExists) {
            Log().Error(
                "Coroutine ALREADY exists! Key: " + k +
                "\nHint: You can override it or if you want multiple instances then give this coroutine a key!");
            return;
        }
        Log().Info("Coroutine already exists! It will be OVERRIDEN! Key: " + k);
        // Frees the key before the new start. The old record's own callback comes later, when its
        // wrapper next resumes and sees the stop.
        StopCoroutine(k);
    }
    RegisteredStart(k, std::move(routine), std::move(onFinished));
}

void CoroutineController::RegisteredStart(const std::string& key, Routine routine, Callback onFinished) {
    // Checked again because StopCoroutine raises CoroutineFinished, and a subscriber may have
    // taken the key in the meantime.
    if (IsRegistered(key)) {
        // Two records under one key would let the first one's end unregister the second.
        Log().Error("Coroutine ALREADY exists! Key: " + key +
                    "\nHint: You can override it or if you want multiple instances then give this coroutine a key!");
        return;
    }
    Log().Debug("Coroutine will be started. Key: " + key);
    auto record = std::make_shared<ZepCoroutine>(key, std::move(routine), std::move(onFinished));
    // Subscribed before Start so that no end can be missed. The raw pointer is only a lookup key;
    // it does not keep the record alive.
    FinishConnections()[record.get()] =
        record->Finished.Subscribe([](ZepCoroutine& r, bool isStopped) { OnRecordFinished(r, isStopped); });
    // Registering after the start works because the wrapper yields for a frame before it touches
    // the routine. Start also obtains the worker, so the host exists before CoroutineStarted is
    // raised.
    record->Start();
    Table().Add(key, record);
    CoroutineStarted().Raise(*record);
}

void CoroutineController::OnRecordFinished(ZepCoroutine& record, bool isStopped) {
    if (auto* connection = FinishConnections().Find(&record)) {
        // Disconnect first: Remove destroys the entry this pointer refers to.
        connection->Disconnect();
        FinishConnections().Remove(&record);
    }
    // StopCoroutine has already removed the key and raised the event. By now the key may belong to
    // a replacement, which must stay registered.
    if (isStopped) return;
    auto* registered = Table().Find(record.Key);
    // Compares the record itself and not just its key, so a late end cannot unregister a different
    // record.
    if (!registered || registered->get() != &record) {
        Log().Error("Coroutine does NOT exist! Key: " + record.Key);
        return;
    }
    // Remove destroys the registry's pointer, so this copy holds the record through the event.
    std::shared_ptr<ZepCoroutine> keep = *registered;
    Table().Remove(record.Key);
    CoroutineFinished().Raise(record, false);
}

void CoroutineController::StopCoroutine(const std::string& key) {
    auto* registered = Table().Find(key);
    if (!registered) {
        Log().Error("Coroutine does NOT exist! Key: " + key);
        return;
    }
    // Holds the record while it is removed and then passed to the subscribers.
    std::shared_ptr<ZepCoroutine> record = *registered;
    record->Stop();
    Table().Remove(key);
    CoroutineFinished().Raise(*record, true);
    Log().Debug("Coroutine is STOPPED! Key: " + key);
}

void CoroutineController::StopCoroutine(const Routine& routine) {
    if (!routine.Valid()) return;
    StopCoroutine(GenerateKey(routine));
}

bool CoroutineController::IsCoroutineRunning(const std::string& key) {
    const auto* registered = Table().Find(key);
    return registered && (*registered)->Running();
}

bool CoroutineController::IsCoroutineRunning(const Routine& routine) {
    return IsCoroutineRunning(GenerateKey(routine));
}

// Such a routine has no key and raises neither event, so StopCoroutine cannot reach it.
void CoroutineController::RunUnregistered(Routine routine) {
    CoroutineWorker::Instance().StartRoutine(std::move(routine));
}

void CoroutineController::DoAfterGivenTime(float time, std::function<void()> action, std::optional<std::string> key,
                                           bool overrideIfExists, bool ignoreTimeScale) {
    Routine routine = DoAfterGivenTimeCoroutine(time, std::move(action), ignoreTimeScale);
    if (!key) {
        RunUnregistered(std::move(routine));
        return;
    }
    // If the key is taken and override is off, the start is refused and the action does not run.
    StartCoroutine(std::move(routine), std::move(key), overrideIfExists);
}

void CoroutineController::DoAfterFixedUpdate(std::function<void()> action, std::optional<std::string> key,
                                             bool ignoreTimeScale) {
    // The wait is a timed one of one step's length, not a PhysicsStep wait: a step of 0.02 waits
    // 0.02 seconds.
    Routine routine = DoAfterFixedUpdateCoroutine(platform::Time::fixedDeltaTime(), std::move(action), ignoreTimeScale);
    if (!key) {
        RunUnregistered(std::move(routine));
        return;
    }
    // Goes past the override choice, so a key already in use is refused with an error.
    RegisteredStart(*key, std::move(routine), {});
}

void CoroutineController::DoAfterCondition(std::function<bool()> predicate, std::function<void()> action,
                                           std::optional<std::string> key) {
    Routine routine = DoAfterConditionCoroutine(std::move(predicate), std::move(action));
    if (!key) {
        RunUnregistered(std::move(routine));
        return;
    }
    RegisteredStart(*key, std::move(routine), {});
}

// Parameters are taken by value because the coroutine frame outlives the call that created it; a
// reference could dangle after the first wait.
Routine CoroutineController::DoAfterGivenTimeCoroutine(float time, std::function<void()> action, bool ignoreTimeScale) {
    if (ignoreTimeScale) {
        co_yield platform::WaitSecondsRealtime{time};
    } else {
        co_yield platform::WaitSeconds{time};
    }
    if (action) action();
}

Routine CoroutineController::DoAfterFixedUpdateCoroutine(float step, std::function<void()> action,
                                                         bool ignoreTimeScale) {
    if (ignoreTimeScale) {
        co_yield platform::WaitSecondsRealtime{step};
    } else {
        co_yield platform::WaitSeconds{step};
    }
    if (action) action();
}

Routine CoroutineController::DoAfterConditionCoroutine(std::function<bool()> predicate, std::function<void()> action) {
    platform::WaitUntil wait{std::move(predicate)};  // a named local: see platform::WaitUntil
    co_yield std::move(wait);
    if (action) action();
}

// Works on copies so that the registry is already empty while the records are stopped.
// CoroutineFinished is not raised here. The last Clear also drops subscriptions of records that
// were stopped earlier and had left the registry before their wrapper ended.
void CoroutineController::ForgetHostedRoutines() {
    std::vector<std::shared_ptr<ZepCoroutine>> records;
    for (auto& [key, record] : Table()) records.push_back(record);
    Table().Clear();
    for (auto& record : records) {
        record->Stop();
        if (auto* connection = FinishConnections().Find(record.get())) connection->Disconnect();
    }
    FinishConnections().Clear();
}

}  // namespace ZephyrCoroutine
