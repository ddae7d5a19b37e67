#pragma once

#include <optional>
#include <string>

#include "kit/runtime/coroutines/CoroutineController.h"

namespace ZephyrCoroutine {

// Routine-first shorthands for the controller.
class EnumeratorExtensions {
public:
    using Callback = CoroutineController::Callback;

    static void StartCoroutine(platform::Routine routine, bool overrideIfExists = false, Callback onFinished = {});
    static void StartCoroutine(platform::Routine routine, std::optional<std::string> key, bool overrideIfExists = false,
                               Callback onFinished = {});
    static void StartCoroutine(platform::Routine routine, const char* key, bool overrideIfExists = false,
                               Callback onFinished = {});
    // Stops by the routine's generated key.
    static void StopCoroutine(const platform::Routine& routine);
    // Stops by key; the routine is ignored.
    static void StopCoroutine(const platform::Routine& routine, const std::string& key);
};

// Action-first shorthand: the controller's DoAfterGivenTime without override, in real time.
class ActionExtensions {
public:
    static void DoAfterGivenTime(std::function<void()> action, float time,
                                 std::optional<std::string> key = std::nullopt);
};

}  // namespace ZephyrCoroutine
