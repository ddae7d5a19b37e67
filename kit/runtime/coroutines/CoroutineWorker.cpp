/*
 * Provides the scene component that hosts the routines and mirrors the registry's keys in a list
 * by listening to the controller's start and finish events. When it is destroyed it makes the
 * controller forget its records.
 */
#include "kit/runtime/coroutines/CoroutineWorker.h"

#include <algorithm>

#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/core/ProcessState.h"
#include "platform/scene/GameObject.h"

namespace ZephyrCoroutine {

CoroutineWorker& CoroutineWorker::Instance() {
    // Once the stored reference yields null, the next call builds a new host.
    if (CoroutineWorker* worker = _instance->Get()) return *worker;
    auto& object = platform::GameObject::Create("_CoroutineWorker");
    auto& worker = object.AddComponent<CoroutineWorker>();
    _instance = &worker;
    object.SetSurvivesSceneLoad(true);
    return worker;
}

void CoroutineWorker::OnCreate() {
    _started = CoroutineController::CoroutineStarted().Subscribe(
        [this](ZepCoroutine& record) { ActiveCoroutines.push_back(record.Key); });
    _finished = CoroutineController::CoroutineFinished().Subscribe([this](ZepCoroutine& record, bool) {
        // A key that is not in the list is ignored.
        auto it = std::find(ActiveCoroutines.begin(), ActiveCoroutines.end(), record.Key);
        if (it != ActiveCoroutines.end()) ActiveCoroutines.erase(it);
    });
}

void CoroutineWorker::OnDestroyed() {
    // Both handlers capture this, so they are disconnected before the component goes away.
    _started.Disconnect();
    _finished.Disconnect();
    // The wrappers die with their host: their keys must not stay taken.
    CoroutineController::ForgetHostedRoutines();
}

}  // namespace ZephyrCoroutine
