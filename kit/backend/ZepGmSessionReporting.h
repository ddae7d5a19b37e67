#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/backend/SessionData.h"
#include "kit/backend/Stopwatch.h"
#include "kit/backend/ZepGmIDFAController.h"
#include "kit/runtime/OrderedDictionary.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"
#include "platform/routines/Routine.h"

namespace ZephyrGM {

// Times play (paused while the application is in the background or out of focus), banks the
// seconds on the device and reports them every 30 s and on every trip to the background. In the
// default mode each report becomes a keyed session-data entry that stays queued on the device
// until the backend accepts it; accepted keys are then confirmed in a second request. In legacy
// mode each report is one fire-and-forget request.
class ZepGmSessionReporting {
public:
    static constexpr float RetryInterval = 10.0f;
    static constexpr float ReportInterval = 30.0f;
    static constexpr const char* SessionDurationKey = "gmSessionDuration";
    static constexpr const char* RawImpressionDataKey = "gmRawImpressionData";
    static constexpr const char* SentImpressionDataKey = "gmSentImpressionData";
    static constexpr const char* UpdatedSessionDataKeysKey = "gmUpdatedSessionDataKeys";
    // Seconds part of the last entry key made on this device: keys never repeat, even when two
    // entries are made within one second.
    static constexpr const char* LastEntryKeyTimeKey = "gmSessionDataLastKeyTime";
    static constexpr const char* RetrySessionDataKey = "RetrySessionData";
    static constexpr const char* RetrySessionSuccessKey = "RetrySessionSuccess";
    static constexpr const char* IntervalRoutineKey = "ZepGmSessionReporting.IntervalRoutine";
    static constexpr const char* ReportRoutineKey = "ZepGmSessionReporting.ReportSessionForNewMarketing";
    static constexpr const char* LegacyPath = "/updateSession";
    static constexpr const char* SessionDataPath = "/updateSessionData";
    static constexpr const char* SessionDataSuccessPath = "/updateSessionDataSuccess";
    static constexpr int RequestTimeout = 10;

    ZepGmSessionReporting();
    ~ZepGmSessionReporting();
    ZepGmSessionReporting(const ZepGmSessionReporting&) = delete;
    ZepGmSessionReporting& operator=(const ZepGmSessionReporting&) = delete;

    // Adds an impression (merged by network and format) to the stored collection.
    void SaveAdWatched(const ImpressionData& data);
    // Counts an advert of that format (Banner, Interstitial or RewardedVideo).
    void SaveAdWatched(AdFormat format);

    // Banks duration (when update) and, once initialized, reports.
    void ReportSession(int duration, bool update);

    // For inspection.
    bool IsUpdateInProgress() const { return _updateInProgress; }
    const Stopwatch& SessionStopwatch() const { return _stopwatch; }
    int RewardedWatched() const { return _rewardedWatched; }
    int InterstitialWatched() const { return _interstitialWatched; }
    int BannerWatched() const { return _bannerWatched; }
    const ZephyrUtils::OrderedDictionary<std::string, ImpressionData>& Impressions() const { return _impressions; }

    ZephyrLog::ZepLog Log;

private:
    void StartIntervalRoutine();
    void StopIntervalRoutine();
    platform::Routine IntervalRoutine(std::weak_ptr<int> alive);
    void ReportLegacy();
    void ReportForNewMarketing(int duration, bool update);
    platform::Routine SendSessionDataRoutine(std::string entryText, std::vector<std::string> keys, int duration,
                                             std::weak_ptr<int> alive);
    // The queued entries (none when unreadable: then set aside), without malformed keys.
    SentSessionDataContainer ReadPendingEntries();
    // The stored keys awaiting confirmation, without malformed ones.
    std::string ReadKeysToConfirm();
    void NotifyServerWithKeys();
    platform::Routine NotifyServerRoutine(std::weak_ptr<int> alive);
    std::string NewEntryKey();
    void ClearImpressionData();
    void StoreImpressions();
    void StopAndReport();
    void ResumeTimer();
    void OnPauseStateChanged(bool paused);
    void OnFocusStateChanged(bool focused);

    bool _updateInProgress = false;
    bool _confirming = false;
    int _rewardedWatched = 0;
    int _interstitialWatched = 0;
    int _bannerWatched = 0;
    bool _intervalRunning = false;
    Stopwatch _stopwatch;
    ZephyrUtils::OrderedDictionary<std::string, ImpressionData> _impressions;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    platform::ScopedConnection _nativeUiConnection;
    platform::ScopedConnection _statusConnection;
    platform::ScopedConnection _gateConnection;
    platform::ScopedConnection _initializedConnection;
    platform::ScopedConnection _pauseConnection;
    platform::ScopedConnection _focusConnection;
};

}  // namespace ZephyrGM
