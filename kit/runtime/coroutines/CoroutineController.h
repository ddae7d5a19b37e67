#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/runtime/OrderedDictionary.h"
#include "kit/runtime/ZepLog.h"
#include "kit/runtime/coroutines/ZepCoroutine.h"
#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"
#include "platform/routines/Routine.h"

namespace ZephyrCoroutine {

// Starts routines under a string key, refuses or replaces a second start of the same key, stops
// and queries by key, and runs delayed actions. All routines run on the CoroutineWorker host.
class CoroutineController {
public:
    using Callback = ZepCoroutine::FinishedCallback;
    using Registry = ZephyrUtils::OrderedDictionary<std::string, std::shared_ptr<ZepCoroutine>>;

    static const Registry& Coroutines();
    static ZephyrLog::ZepLog& Log();
    // Raised after a routine is registered.
    static platform::Event<ZepCoroutine&>& CoroutineStarted();
    // Raised when a registered routine leaves the registry.
    static platform::Event<ZepCoroutine&, bool>& CoroutineFinished();

    // Without a key the routine's generated key is used (one key per routine function).
    static void StartCoroutine(platform::Routine routine, bool overrideIfExists = false, Callback onFinished = {});
    static void StartCoroutine(platform::Routine routine, std::optional<std::string> key, bool overrideIfExists = false,
                               Callback onFinished = {});
    static void StartCoroutine(platform::Routine routine, const char* key, bool overrideIfExists = false,
                               Callback onFinished = {});

    static void StopCoroutine(const std::string& key);
    // Stops by the routine's generated key; nothing for an absent routine.
    static void StopCoroutine(const platform::Routine& routine);

    static bool IsCoroutineRunning(const std::string& key);
    static bool IsCoroutineRunning(const platform::Routine& routine);

    // Declaring class name + routine name; empty for an absent routine or one without a class.
    static std::string GenerateKey(const platform::Routine& routine);

    // Runs action after `time` seconds (real time when ignoreTimeScale, else game time).
    static void DoAfterGivenTime(float time, std::function<void()> action,
                                 std::optional<std::string> key = std::nullopt, bool overrideIfExists = false,
                                 bool ignoreTimeScale = true);
    // Runs action after one fixed physics step (its length read now).
    static void DoAfterFixedUpdate(std::function<void()> action, std::optional<std::string> key = std::nullopt,
                                   bool ignoreTimeScale = true);
    // Runs action (when given) once predicate holds; the predicate is checked once per frame.
    static void DoAfterCondition(std::function<bool()> predicate, std::function<void()> action = {},
                                 std::optional<std::string> key = std::nullopt);

private:
    friend class CoroutineWorker;

    static void RegisteredStart(const std::string& key, platform::Routine routine, Callback onFinished);
    static void OnRecordFinished(ZepCoroutine& record, bool isStopped);
    static void RunUnregistered(platform::Routine routine);
    // The host died: its wrappers are gone, so no key stays registered.
    static void ForgetHostedRoutines();

    static platform::Routine DoAfterGivenTimeCoroutine(float time, std::function<void()> action, bool ignoreTimeScale);
    static platform::Routine DoAfterFixedUpdateCoroutine(float step, std::function<void()> action,
                                                         bool ignoreTimeScale);
    static platform::Routine DoAfterConditionCoroutine(std::function<bool()> predicate, std::function<void()> action);

    static inline platform::ResetEntry _reset{[] { ForgetHostedRoutines(); }};
};

}  // namespace ZephyrCoroutine
