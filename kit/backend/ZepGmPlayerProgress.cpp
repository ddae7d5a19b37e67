#include "kit/backend/ZepGmPlayerProgress.h"

#include <cstdio>

#include "kit/backend/BackendRequest.h"
#include "kit/backend/ValueText.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/backend/ZepGmHelper.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/math/Saturating.h"
#include "platform/prefs/Prefs.h"

namespace ZephyrGM {

using ZephyrCoroutine::CoroutineController;
using platform::Prefs;

ZepGmPlayerProgress::ZepGmPlayerProgress(bool persistentProgressEnabled)
    : Log("ZepGm", ZephyrLog::DebugLevels::Debug), _persistent(persistentProgressEnabled), _level(StoredLevel()) {
    std::weak_ptr<int> alive = _alive;
    _initializedConnection = ZepGm::DoAfterInitialized([this, alive] {
        if (!alive.expired()) _trackingActive = ZepGm::GameSettings.TrackProgress();
    });
    _pauseConnection = ZepGmControllerBase::PauseStateChanged().Subscribe([this](bool paused) { OnPauseStateChanged(paused); });
    _focusConnection = ZepGmControllerBase::FocusStateChanged().Subscribe([this](bool focused) { OnFocusStateChanged(focused); });

    if (Prefs::GetInt(GameStartKey, 0) != 1) StartStep(GameStartStep);
    if (Prefs::HasKey(FinishedStepsKey)) {
        if (!_finished.FromJsonText(Prefs::GetString(FinishedStepsKey)))
            Log.Error("Stored progress is not readable and is kept as it is", "Construct");
        SendProgress();
    }
    if (_persistent && Prefs::HasKey(RunningStepsKey)) {
        PlayerProgressDictionary stored;
        if (stored.FromJsonText(Prefs::GetString(RunningStepsKey))) {
            // Banked seconds go on from where they were; the stopwatches wait for the next start.
            _running = std::move(stored);
        } else {
            Log.Error("Stored running progress is not readable", "Construct");
        }
    }
}

ZepGmPlayerProgress::~ZepGmPlayerProgress() = default;

std::string ZepGmPlayerProgress::StepName(int level) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "L%03d", level);
    return buffer;
}

int ZepGmPlayerProgress::StoredLevel() { return Prefs::GetInt(LevelKey, 1); }

void ZepGmPlayerProgress::StartProgress() { StartProgress(_level); }

void ZepGmPlayerProgress::StartProgress(int level) {
    if (level <= 0) {
        Log.Error("Level can NOT be lower than 1!");
        return;
    }
    if (Prefs::GetInt(GameStartKey, 0) != 1) {
        // The record is handed over (and stored) before the marker, so a kill in between cannot
        // lose the step.
        StopStep(GameStartStep, 1);
        Prefs::SetInt(GameStartKey, 1);
    }
    StartStep(StepName(level));
}

void ZepGmPlayerProgress::PauseProgress() { PauseProgress(_level); }

void ZepGmPlayerProgress::PauseProgress(int level) {
    if (level <= 0) {
        Log.Error("Level can NOT be lower than 1!");
        return;
    }
    const std::string name = StepName(level);
    if (PlayerProgress* record = GetNonFinalizedProgress(name))
        record->Pause();
    else
        Log.Error("Player progress with key " + name + " does NOT exist!", "PauseProgress");
}

void ZepGmPlayerProgress::ResumeProgress() { ResumeProgress(_level); }

void ZepGmPlayerProgress::ResumeProgress(int level) {
    if (level <= 0) {
        Log.Error("Level can NOT be lower than 1!");
        return;
    }
    const std::string name = StepName(level);
    if (PlayerProgress* record = GetNonFinalizedProgress(name))
        record->Resume();
    else
        Log.Error("Player progress with key " + name + " does NOT exist!", "ResumeProgress");
}

void ZepGmPlayerProgress::StopProgress(int status) { StopProgress(_level, status); }

void ZepGmPlayerProgress::StopProgress(int level, int status) {
    if (status < 0 || status > 2) {
        Log.Error(
            "Stop progress could not be initiated. Please send one of the following options as status parameter:\n"
            "- 0: Player failed the level.\n- 1: Player succeeded the level.\n"
            "- 2: Player failed the level, but still increase the player's level in GM.");
        return;
    }
    if (level <= 0) {
        Log.Error("Level can NOT be lower than 1!");
        return;
    }
    StopStep(StepName(level), status);
}

PlayerProgress* ZepGmPlayerProgress::GetNonFinalizedProgress(const std::string& name) {
    PlayerProgress* record = _running.Find(name);
    if (!record) Log.Error("Player progress with key " + name + " does NOT exist!", "GetNonFinalizedProgress");
    return record;
}

void ZepGmPlayerProgress::StartStep(const std::string& name) {
    PlayerProgress record(name);
    Log.Debug("Progress Started: " + name);
    if (PlayerProgress* running = _running.Find(name)) {
        if (_persistent)
            running->Resume();
        else
            Log.Error("Same progress with key: " + name + "is ALREADY being tracked!");
        return;
    }
    _running.Add(name, std::move(record));
}

void ZepGmPlayerProgress::StopStep(const std::string& name, int status) {
    PlayerProgress* running = _running.Find(name);
    if (!running) {
        Log.Error("Player progress with key " + name + " does NOT exist!", "StopProgress");
        return;
    }
    Log.Debug("Progress Stopped.Name:" + name + " Status:" + std::to_string(status));
    PlayerProgress record = *running;
    record.Finalize(status == 1 ? 1 : 0);
    _running.Remove(name);
    HandOver(std::move(record));
    if ((status == 1 || status == 2) && name.find('L') != std::string::npos) {
        // The whole counter is written each time, so a write lost with a failed save is made
        // good by the next one.
        _level = platform::SaturatingAdd(_level, 1);
        Prefs::SetInt(LevelKey, _level);
    }
}

void ZepGmPlayerProgress::HandOver(PlayerProgress record) {
    if (CoroutineController::IsCoroutineRunning(SendRoutineKey)) {
        _waiting.push_back(std::move(record));
        // Stored at once, so a record finished during a send survives a kill as well.
        StoreFinished();
        return;
    }
    Merge(std::move(record));
    StoreFinished();
    SendProgress();
}

void ZepGmPlayerProgress::Merge(PlayerProgress record) {
    const std::string key = record.Key();
    if (PlayerProgress* stored = _finished.Find(key)) {
        stored->stepCount += record.stepCount;
        stored->stepDuration += record.stepDuration;
        return;
    }
    _finished.Add(key, std::move(record));
}

void ZepGmPlayerProgress::StoreFinished() {
    if (_finished.Empty() && _waiting.empty()) {
        Prefs::DeleteKey(FinishedStepsKey);
        return;
    }
    PlayerProgressDictionary all = _finished;
    for (const PlayerProgress& record : _waiting) {
        const std::string key = record.Key();
        if (PlayerProgress* stored = all.Find(key)) {
            stored->stepCount += record.stepCount;
            stored->stepDuration += record.stepDuration;
        } else {
            all.Add(key, record);
        }
    }
    Prefs::SetString(FinishedStepsKey, all.ToJsonText());
}

void ZepGmPlayerProgress::SendProgress() {
    _collection.ProgressList.clear();
    for (const auto& [key, record] : _finished) _collection.ProgressList.push_back(record);
    if (_collection.ProgressList.empty()) {
        Log.Error("PlayerProgressCollection is EMPTY", "SendProgress");
        return;
    }
    CoroutineController::StartCoroutine(SendProgressRoutine(_collection.ToJsonText(), _alive), SendRoutineKey, false);
}

platform::Routine ZepGmPlayerProgress::SendProgressRoutine(std::string collectionJson, std::weak_ptr<int> alive) {
    // The body starts a frame after the start call; the tracker may be gone by then.
    if (alive.expired()) co_return;
    if (!ZepGm::IsInitialized()) {
        Log.Error("ZepGm is NOT Initialized yet!");
        _parkedSend = ZepGm::DoAfterInitialized([this, alive] {
            if (!alive.expired()) SendProgress();
        });
        StoreFinished();
        co_return;
    }
    if (!_trackingActive) {
        Log.Error("Player Progress is disabled in GM. Please enable it.");
        _waiting.clear();
        _running.Clear();
        _finished.Clear();
        Prefs::DeleteKey(FinishedStepsKey);
        if (_persistent) Prefs::DeleteKey(RunningStepsKey);
        co_return;
    }

    const std::string payload = PlayerProgressCollection::UploadPayload(collectionJson);
    Log.Debug("Sending UpdatePlayerProgress request");
    platform::WebForm form = ZepGm::CreateRequest();
    form.AddField("playerId", ZepGm::PlayerId);
    form.AddField("progress", payload);
    auto request = PostToBackend(UpdatePath, form, RequestTimeout);
    co_yield request;
    if (alive.expired()) co_return;

    const platform::WebRequestResult& result = request->Result();
    std::optional<ZepGm::Parameters> answer;
    ZepGmHelper::GetServerResult(result.body, answer);
    bool retryScheduled = false;
    const std::string rejection =
        "UpdatePlayerProgress REJECTED! responseCode: " + std::to_string(result.status) + " errorCode: " + result.body;
    const ZephyrUtils::JsonValue* code = answer ? answer->Find("ServerReturnCode") : nullptr;
    const bool codeIsFailure = code && ValueText::ParseInt32(ValueText::Of(*code)) == std::optional<int32_t>(-1);
    if (!answer || codeIsFailure) {
        Log.Error(rejection);
        retryScheduled = true;
        CoroutineController::DoAfterGivenTime(
            RetryInterval,
            [this, alive] {
                if (!alive.expired()) SendProgress();
            },
            std::string(RetryRoutineKey), true, true);
    } else {
        if (result.status != 200) Log.Error(rejection);
        _finished.Clear();
        if (_persistent) Prefs::DeleteKey(RunningStepsKey);
    }
    for (PlayerProgress& record : _waiting) {
        Log.Debug("Adding Waiting Progress: " + record.Key() + " to Finalized Dictionary");
        Merge(std::move(record));
    }
    _waiting.clear();
    StoreFinished();
    if (!retryScheduled && !_finished.Empty()) {
        CoroutineController::DoAfterFixedUpdate([this, alive] {
            if (!alive.expired()) SendProgress();
        });
    }
}

void ZepGmPlayerProgress::OnPauseStateChanged(bool paused) {
    if (paused)
        PauseAll();
    else
        ResumeAll();
}

void ZepGmPlayerProgress::OnFocusStateChanged(bool focused) {
    if (focused)
        ResumeAll();
    else
        PauseAll();
}

void ZepGmPlayerProgress::PauseAll() {
    if (_persistent) {
        for (auto& [name, record] : _running) {
            record.SaveDuration();
            // Banking stops the stopwatch; the pause below keeps it stopped.
        }
        Prefs::SetString(RunningStepsKey, _running.ToJsonText());
    }
    for (auto& [name, record] : _running) record.Pause();
}

void ZepGmPlayerProgress::ResumeAll() {
    for (auto& [name, record] : _running) record.Resume();
}

}  // namespace ZephyrGM
