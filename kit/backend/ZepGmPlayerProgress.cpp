/*
 * Times the player's steps and delivers the finished records to the backend, storing them before
 * they are sent. A step stays in _running from StartStep to StopStep; HandOver then passes it to
 * the open batch or to _finished, or to _waiting while a send is under way. FormBatch moves
 * finished records into a single batch with its own request id, and SendProgressRoutine posts that
 * batch, repeating it after a failure before it turns to the rest. The stored queue follows each
 * move, so that a restart can pick up the undelivered records.
 */
#include "kit/backend/ZepGmPlayerProgress.h"

#include <cstdio>

#include "kit/backend/BackendRequest.h"
#include "kit/backend/GmSettings.h"
#include "kit/backend/SecretRedaction.h"
#include "kit/backend/UnreadableValue.h"
#include "kit/backend/ValueText.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/backend/ZepGmHelper.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/math/Saturating.h"
#include "platform/prefs/Prefs.h"

namespace ZephyrGM {

using platform::Prefs;
using ZephyrCoroutine::CoroutineController;

ZepGmPlayerProgress::ZepGmPlayerProgress(bool persistentProgressEnabled)
    : Log("ZepGm", ZephyrLog::DebugLevels::Debug), _persistent(persistentProgressEnabled), _level(StoredLevel()) {
    std::weak_ptr<int> alive = _alive;
    _initializedConnection = ZepGm::DoAfterInitialized([this, alive] {
        if (!alive.expired()) _trackingActive = ZepGm::GameSettings.TrackProgress();
    });
    _pauseConnection =
        ZepGmControllerBase::PauseStateChanged().Subscribe([this](bool paused) { OnPauseStateChanged(paused); });
    _focusConnection =
        ZepGmControllerBase::FocusStateChanged().Subscribe([this](bool focused) { OnFocusStateChanged(focused); });

    // Runs at each launch until StartProgress has stored the marker, so the step covers the time
    // up to the first level start.
    if (Prefs::GetInt(GameStartKey, 0) != 1) StartStep(GameStartStep);
    _queue.Load(_finished, _batch);
    // This may come before the handshake; the routine then parks the send until the backend is
    // ready.
    if (_batch || !_finished.Empty()) SendProgress();
    if (_persistent && Prefs::HasKey(RunningStepsKey)) {
        PlayerProgressDictionary stored;
        if (stored.FromJsonText(Prefs::GetString(RunningStepsKey))) {
            // Banked seconds go on from where they were; the stopwatches wait for the next start.
            _running = std::move(stored);
        } else {
            SetAsideUnreadable(RunningStepsKey, "running progress");
        }
    }
}

ZepGmPlayerProgress::~ZepGmPlayerProgress() = default;

std::string ZepGmPlayerProgress::StepName(int level) {
    // Level 7 becomes "L007" and level 1234 "L1234". The longest int needs 13 characters with the
    // terminator, so the buffer holds them all. StopStep looks for the 'L' to tell a level from
    // other steps.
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
        // The record and its marker land together: a kill can neither lose nor repeat the step.
        Prefs::Transaction transaction;
        StopStep(GameStartStep, 1);
        Prefs::SetInt(GameStartKey, 1);
        transaction.Commit();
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
    // A step that is already running keeps its record, and the new one is dropped. With
    // persistence this is the normal way on after a restart, as restored steps wait for their
    // stopwatch to be started.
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
    // Copied first, because running points into the dictionary and is no longer valid after
    // Remove.
    PlayerProgress record = *running;
    // Status 2 is recorded as a failure, just like 0; it differs only further down, where it
    // raises the level as a success does.
    record.Finalize(status == 1 ? 1 : 0);
    _running.Remove(name);
    // The finished record, the stored running steps and the level counter land together.
    Prefs::Transaction transaction;
    HandOver(std::move(record));
    // The key exists once a pause has stored the running steps. Without the rewrite, a restart
    // would bring the finished step back as running.
    if (_persistent && Prefs::HasKey(RunningStepsKey)) Prefs::SetString(RunningStepsKey, _running.ToJsonText());
    if ((status == 1 || status == 2) && name.find('L') != std::string::npos) {
        // The whole counter is written each time, so a write lost with a failed save is made
        // good by the next one.
        _level = platform::SaturatingAdd(_level, 1);
        Prefs::SetInt(LevelKey, _level);
    }
    transaction.Commit();
}

void ZepGmPlayerProgress::HandOver(PlayerProgress record) {
    // While a send is under way the new record stays out of _finished and the batch; the routine
    // merges it when its answer is in.
    if (CoroutineController::IsCoroutineRunning(SendRoutineKey)) {
        // Stored at once, merged with what waits under the same key, so it survives a kill too.
        PlayerProgress stored = record;
        // The entry stored under this key has to stand for the backlog, the waiting records and
        // the new one together, or a restart would lose part of them.
        if (const PlayerProgress* finished = _finished.Find(record.Key())) stored.Absorb(*finished);
        for (const PlayerProgress& waiting : _waiting)
            if (waiting.Key() == record.Key()) stored.Absorb(waiting);
        _queue.Put(stored);
        _waiting.push_back(std::move(record));
        return;
    }
    // An unsent batch that already holds this key takes the record in; otherwise it joins the
    // backlog.
    if (MergeIntoOpenBatch(record)) {
        _queue.PutBatch(*_batch);
    } else {
        const std::string key = record.Key();
        Merge(std::move(record));
        // Stores the merged entry, not just the new record, so that earlier results under the same
        // key are kept.
        _queue.Put(*_finished.Find(key));
    }
    SendProgress();
}

bool ZepGmPlayerProgress::MergeIntoOpenBatch(const PlayerProgress& record) {
    // A batch no attempt has delivered may still change; once one may have reached the backend,
    // its request id stands for exactly these records.
    if (!_batch || _batch->reached) return false;
    for (PlayerProgress& stored : _batch->records) {
        if (stored.Key() != record.Key()) continue;
        stored.Absorb(record);
        return true;
    }
    return false;
}

void ZepGmPlayerProgress::Merge(PlayerProgress record) {
    const std::string key = record.Key();
    if (PlayerProgress* stored = _finished.Find(key)) {
        stored->Absorb(record);
        return;
    }
    _finished.Add(key, std::move(record));
}

void ZepGmPlayerProgress::FormBatch() {
    ProgressBatch batch;
    batch.requestId = ProgressBatch::NewRequestId();
    std::vector<std::string> keys;
    size_t bytes = 2;  // the array's brackets
    for (const auto& [key, record] : _finished) {
        // The record as it travels in the form ("=" + encoded text), and the encoded comma.
        const size_t size = platform::WebForm{{"", record.ToJson().dump()}}.Encode().size() - 1 + 3;
        // The first record is let in whatever its size. Otherwise one that is over the byte limit
        // would give an empty batch each time and block the queue behind it.
        if (batch.records.size() == MaxBatchRecords || (!batch.records.empty() && bytes + size > MaxBatchBytes)) break;
        bytes += size;
        batch.records.push_back(record);
        keys.push_back(key);
    }
    // The stored queue is changed first, then memory. The keys were collected because removing
    // entries inside the loop above would disturb the iteration over _finished.
    _queue.MoveToBatch(batch, keys);
    for (const std::string& key : keys) _finished.Remove(key);
    _batch = std::move(batch);
}

void ZepGmPlayerProgress::SendProgress() {
    // An existing batch goes out before a new one is formed, so at most one request id is open at
    // a time.
    if (!_batch && !_finished.Empty()) FormBatch();
    _collection.ProgressList.clear();
    if (!_batch || _batch->records.empty()) {
        Log.Error("PlayerProgressCollection is EMPTY", "SendProgress");
        return;
    }
    _collection.ProgressList = _batch->records;
    // The routine receives its own copies of the text and the id, as its body runs later than this
    // call.
    CoroutineController::StartCoroutine(SendProgressRoutine(_collection.ToJsonText(), _batch->requestId, _alive),
                                        SendRoutineKey, false);
}

void ZepGmPlayerProgress::DiscardAll() {
    _waiting.clear();
    _running.Clear();
    _finished.Clear();
    _batch.reset();
    Prefs::Transaction transaction;
    _queue.Clear();
    if (_persistent) Prefs::DeleteKey(RunningStepsKey);
    transaction.Commit();
}

platform::Routine ZepGmPlayerProgress::SendProgressRoutine(std::string collectionJson, std::string requestId,
                                                           std::weak_ptr<int> alive) {
    // The body starts a frame after the start call; the tracker may be gone by then.
    if (alive.expired()) co_return;
    if (!ZepGm::IsInitialized()) {
        // Everything is stored already; the send is repeated after the handshake.
        Log.Error("ZepGm is NOT Initialized yet!");
        _parkedSend = ZepGm::DoAfterInitialized([this, alive] {
            if (!alive.expired()) SendProgress();
        });
        co_return;
    }
    // With tracking switched off by the backend, the backlog, the running steps and their stored
    // copies are all dropped, so nothing piles up.
    if (!_trackingActive) {
        Log.Error("Player Progress is disabled in GM. Please enable it.");
        DiscardAll();
        co_return;
    }
    // Another batch may have taken the place of the one this text was built from; sending it now
    // would mark the wrong batch as reached.
    if (!_batch || _batch->requestId != requestId) co_return;

    // Marked before it leaves: a kill during the send must not let later records join it.
    const bool reachedBefore = _batch->reached;
    if (!reachedBefore) {
        _batch->reached = true;
        _queue.PutBatch(*_batch);
    }
    const std::string payload = PlayerProgressCollection::UploadPayload(collectionJson);
    Log.Debug("Sending UpdatePlayerProgress request");
    platform::WebForm form = ZepGm::CreateRequest();
    form.AddField("playerId", ZepGm::PlayerId);
    form.AddField("progress", payload);
    form.AddField("requestId", requestId);
    _lastRequestTimeout = CurrentSettings().ProgressTimeoutSeconds;
    auto request = PostToBackend(UpdatePath, form, _lastRequestTimeout);
    co_yield request;
    // The tracker can be destroyed during the wait, so no member may be touched before this check.
    if (alive.expired()) co_return;

    const platform::WebRequestResult& result = request->Result();
    std::optional<ZepGm::Parameters> answer;
    // The returned verdict is not used, because a failed check does not always mean a retry; the
    // parsed answer decides below.
    ZepGmHelper::GetServerResult(result.body, answer);
    bool retryScheduled = false;
    const std::string rejection =
        "UpdatePlayerProgress REJECTED! responseCode: " + std::to_string(result.status) + " errorCode: " + result.body;
    const ZephyrUtils::JsonValue* code = answer ? answer->Find("ServerReturnCode") : nullptr;
    // Only -1 asks for a retry. An object with another code, such as 3, or with none at all
    // settles the batch, although GetServerResult has logged it as an error.
    const bool codeIsFailure = code && ValueText::ParseInt32(ValueText::Of(*code)) == std::optional<int32_t>(-1);
    if (!answer || codeIsFailure) {
        Log.Error(RedactSecrets(rejection));
        if (!reachedBefore && !result.requestSent && _batch) {
            // Nothing left the device: the batch may still take in later records.
            _batch->reached = false;
            _queue.PutBatch(*_batch);
        }
        retryScheduled = true;
        // The batch keeps its request id, so the repeated send carries the same id for the same
        // records.
        CoroutineController::DoAfterGivenTime(
            RetryInterval,
            [this, alive] {
                if (!alive.expired()) SendProgress();
            },
            std::string(RetryRoutineKey), true, true);
    } else {
        // A readable answer settles the batch whatever the HTTP status; an unusual status is only
        // logged.
        if (result.status != 200) Log.Error(RedactSecrets(rejection));
        Prefs::Transaction transaction;
        _batch.reset();
        _queue.DropBatch();
        if (_persistent) Prefs::DeleteKey(RunningStepsKey);
        transaction.Commit();
    }
    // Stored when they arrived; now they join the backlog in memory too.
    for (PlayerProgress& record : _waiting) {
        Log.Debug("Adding Waiting Progress: " + record.Key() + " to Finalized Dictionary");
        Merge(std::move(record));
    }
    _waiting.clear();
    // After a failure the retry timer continues the work. Otherwise the next batch starts from a
    // later callback, because this routine is still running under SendRoutineKey at this point.
    if (!retryScheduled && !_finished.Empty()) {
        CoroutineController::DoAfterFixedUpdate([this, alive] {
            if (!alive.expired()) SendProgress();
        });
    }
}

// Pause and focus changes lead to the same two methods, so either may run twice in a row when the
// application goes to the background or returns.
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
        // The elapsed seconds are banked before the text is written, so a kill in the background
        // loses no time measured up to this pause.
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
