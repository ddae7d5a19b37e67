/*
 * Forwards routine-first and action-first calls to CoroutineController, moving the arguments
 * along; it keeps no state, so the controller's rules for keys, overrides and errors apply
 * unchanged.
 */
#include "kit/runtime/coroutines/EnumeratorExtensions.h"

#include <utility>

namespace ZephyrCoroutine {

using platform::Routine;

void EnumeratorExtensions::StartCoroutine(Routine routine, bool overrideIfExists, Callback onFinished) {
    CoroutineController::StartCoroutine(std::move(routine), overrideIfExists, std::move(onFinished));
}

void EnumeratorExtensions::StartCoroutine(Routine routine, std::optional<std::string> key, bool overrideIfExists,
                                          Callback onFinished) {
    CoroutineController::StartCoroutine(std::move(routine), std::move(key), overrideIfExists, std::move(onFinished));
}

// Passes the pointer on as it is, so a null key still leads to a generated one.
void EnumeratorExtensions::StartCoroutine(Routine routine, const char* key, bool overrideIfExists,
                                          Callback onFinished) {
    CoroutineController::StartCoroutine(std::move(routine), key, overrideIfExists, std::move(onFinished));
}

void EnumeratorExtensions::StopCoroutine(const Routine& routine) { CoroutineController::StopCoroutine(routine); }

// Useful for a routine started under an explicit key, which its generated key would not find.
void EnumeratorExtensions::StopCoroutine(const Routine&, const std::string& key) {
    CoroutineController::StopCoroutine(key);
}

// With a key already in use the controller logs an error and drops the action, since override is
// passed as false.
void ActionExtensions::DoAfterGivenTime(std::function<void()> action, float time, std::optional<std::string> key) {
    CoroutineController::DoAfterGivenTime(time, std::move(action), std::move(key), false, true);
}

}  // namespace ZephyrCoroutine
