#pragma once

#include <memory>
#include <optional>

#include "kit/backend/ZepGmFpsSampler.h"
#include "kit/runtime/OrderedDictionary.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"
#include "platform/routines/Routine.h"

namespace ZephyrGM {

// Picks a graphics quality level 1..10 from measured frame rates (level 10 = full resolution,
// each level below shrinks both sides by 1/18 of the full size), stores the final level and
// reports it to the backend. A level may also come from the device or the handshake answer.
class ZepGmLiveTune {
public:
    enum class LiveTuneSource { None = 0, Remote = 1, Runtime = 2 };

    static constexpr int SampleRate = 10;
    static constexpr const char* QualitySettingKey = "qualitySetting";
    static constexpr const char* LiveTuneEnabledKey = "LiveTuneEnabled";
    static constexpr int MinimumInitialFrameRateLimit = 20;
    static constexpr const char* PerformancePath = "/performance";

    ZepGmLiveTune();
    virtual ~ZepGmLiveTune();
    ZepGmLiveTune(const ZepGmLiveTune&) = delete;
    ZepGmLiveTune& operator=(const ZepGmLiveTune&) = delete;

    // Raised every time a level is applied.
    platform::Event<int>& QualitySettingsApplied() { return _qualitySettingsApplied; }
    // (level, fps, source) when the level becomes final through tuning.
    platform::Event<int, int, LiveTuneSource>& TuningCompleted() { return _tuningCompleted; }

    bool IsTuningCompleted = false;

    // Local switch (stored "LiveTuneEnabled", on when never written) and the backend's
    // "liveTuneEnabled".
    bool IsLiveTuneEnabled();
    void SetIsLiveTuneEnabled(bool value);

    int InitialWidth() const { return _initialWidth; }
    int InitialHeight() const { return _initialHeight; }

    // Two seconds of sampling after start-up; jumps to an estimated level on a slow device.
    void QuickTune();
    // Samples duration seconds (at least 1) during play; ApplyResult judges it.
    void TakeSnapshot(int duration);
    void ApplyResult();
    void ReportPerformance(int qualitySetting, int initialFps, int finalFps);

    // clamp(round(averageFps * 9 / targetFps + 1), 1, 10).
    static int CalculateQualitySetting(float averageFps, int targetFps);
    // (level + 8) / 18: 1.0 at level 10, 0.5 at level 1.
    static float ResolutionMultiplier(int qualitySetting);

    // For inspection.
    LiveTuneSource Source() const { return _source; }
    int CurrentQualitySetting() const { return _currentQualitySetting; }
    int PreviousQualitySetting() const { return _previousQualitySetting; }
    int TargetFrameRate() const { return _targetFrameRate; }
    int InitialFrameRate() const { return _initialFrameRate; }
    float LastSnapshotRate() const { return _lastSnapshotFps; }
    float PreviousSnapshotRate() const { return _previousSnapshotFps; }
    bool IsWaitingForApply() const { return _waitingForApply; }
    ZepGmFpsSampler& Sampler() { return _sampler; }

    ZephyrLog::ZepLog Log;

protected:
    // The one place where the level changes.
    virtual void SetQualitySetting(int qualitySetting);

    // Lets a test or a tool place the cycle in a known state (levels and snapshot rates).
    friend struct LiveTuneProbe;

private:
    void Start();
    void LoadConfiguration();
    void ApplyConfig(int qualitySetting);
    bool CanBeTuned();
    void RecordSample(int qualitySetting, float averageFps);
    void Apply(int qualitySetting);
    void SetFinalQualitySetting(int qualitySetting);
    platform::Routine PerformanceReportRoutine(int qualitySetting, int initialFps, int finalFps, ZephyrLog::ZepLog log);

    platform::Event<int> _qualitySettingsApplied;
    platform::Event<int, int, LiveTuneSource> _tuningCompleted;
    int _localSwitch = -1;
    bool _backendSwitch = false;
    LiveTuneSource _source = LiveTuneSource::None;
    int _receivedQualitySetting = 0;
    int _targetFrameRate = 60;
    ZephyrUtils::OrderedDictionary<int, float> _previousSamples;
    ZepGmFpsSampler _sampler;
    int _initialWidth = 0;
    int _initialHeight = 0;
    int _initialFrameRate = -1;
    float _previousSnapshotFps = -1;
    float _lastSnapshotFps = -1;
    bool _waitingForApply = false;
    bool _configApplied = false;
    int _previousQualitySetting = 10;
    int _currentQualitySetting = 10;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    platform::ScopedConnection _initializedConnection;
};

}  // namespace ZephyrGM
