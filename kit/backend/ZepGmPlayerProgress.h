#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/backend/PlayerProgress.h"
#include "kit/backend/ProgressQueue.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"
#include "platform/routines/Routine.h"

namespace ZephyrGM {

// Times each level attempt (and the first launch up to the first level) with a stopwatch that
// stops while the application is paused or out of focus, merges finished attempts by step name
// and outcome, keeps them on the device until the backend confirms them and sends them as one
// JSON array. The backlog goes out in bounded batches, oldest first, each under a request id that
// its retries repeat. Levels are 1-based; the tracker keeps its own level counter.
class ZepGmPlayerProgress {
public:
    static constexpr const char* RunningStepsKey = "gmNonFinalizedPlayerProgress";
    static constexpr const char* RetryRoutineKey = "gmRetrySendProgress";
    static constexpr const char* SendRoutineKey = "gmSendProgress";
    static constexpr const char* GameStartKey = "gmProgressGameStart";
    static constexpr const char* LevelKey = "gmProgressLevel";
    static constexpr const char* GameStartStep = "GameStart";
    static constexpr float RetryInterval = 10.0f;
    // Bounds of one request: records, and bytes of the encoded "progress" field.
    static constexpr size_t MaxBatchRecords = 50;
    static constexpr size_t MaxBatchBytes = 32 * 1024;
    static constexpr const char* UpdatePath = "/updatePlayerProgress";

    explicit ZepGmPlayerProgress(bool persistentProgressEnabled);
    ~ZepGmPlayerProgress();
    ZepGmPlayerProgress(const ZepGmPlayerProgress&) = delete;
    ZepGmPlayerProgress& operator=(const ZepGmPlayerProgress&) = delete;

    // Starts the step of the stored level counter (closing "GameStart" on the first call).
    void StartProgress();
    void StartProgress(int level);
    void PauseProgress();
    void PauseProgress(int level);
    void ResumeProgress();
    void ResumeProgress(int level);
    // status 0: failed, 1: succeeded, 2: failed but the level counter advances anyway.
    void StopProgress(int status);
    void StopProgress(int level, int status);

    // "L" + the level in three digits.
    static std::string StepName(int level);
    // The stored level counter (missing reads as 1).
    static int StoredLevel();
    // The tracker's level counter: read from the store at construction, stored at each advance.
    int Level() const { return _level; }

    // For inspection.
    const PlayerProgressDictionary& RunningSteps() const { return _running; }
    // Finished records waiting for a batch.
    const PlayerProgressDictionary& FinishedSteps() const { return _finished; }
    // The records being sent (or waiting for a retry), if any.
    const std::optional<ProgressBatch>& Batch() const { return _batch; }
    // No finished record waits for the backend, in memory or on the device.
    bool IsAllConfirmed() const { return _finished.Empty() && !_batch && _waiting.empty() && _queue.Empty(); }
    // Seconds of the last send's time-out.
    int LastRequestTimeout() const { return _lastRequestTimeout; }
    const std::vector<PlayerProgress>& WaitingList() const { return _waiting; }
    bool IsTrackingActive() const { return _trackingActive; }

    ZephyrLog::ZepLog Log;

private:
    void StartStep(const std::string& name);
    void StopStep(const std::string& name, int status);
    PlayerProgress* GetNonFinalizedProgress(const std::string& name);
    void HandOver(PlayerProgress record);
    void Merge(PlayerProgress record);
    bool MergeIntoOpenBatch(const PlayerProgress& record);
    void FormBatch();
    void SendProgress();
    platform::Routine SendProgressRoutine(std::string collectionJson, std::string requestId, std::weak_ptr<int> alive);
    void DiscardAll();
    void OnPauseStateChanged(bool paused);
    void OnFocusStateChanged(bool focused);
    void PauseAll();
    void ResumeAll();

    bool _trackingActive = false;
    bool _persistent;
    int _level;
    PlayerProgressDictionary _running;
    PlayerProgressDictionary _finished;
    std::vector<PlayerProgress> _waiting;
    std::optional<ProgressBatch> _batch;
    ProgressQueue _queue;
    PlayerProgressCollection _collection;
    int _lastRequestTimeout = 0;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    platform::ScopedConnection _initializedConnection;
    platform::ScopedConnection _parkedSend;
    platform::ScopedConnection _pauseConnection;
    platform::ScopedConnection _focusConnection;
};

}  // namespace ZephyrGM
