/*
 * Finds a graphics quality level for the device: from the level stored by an earlier run, from the
 * handshake answer or, failing both, from measured frame rates. After the handshake Start reads
 * the switches and LoadConfiguration picks the source, with QuickTune as the fallback. During play
 * TakeSnapshot and ApplyResult take turns: the first records a rate and sets a waiting flag, the
 * second judges that rate and clears the flag. SetQualitySetting moves the level, and
 * SetFinalQualitySetting stores it, reports it and ends the tuning. Delayed callbacks check a weak
 * token first, as the object may be gone by then.
 */
#include "kit/backend/ZepGmLiveTune.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/backend/BackendRequest.h"
#include "kit/backend/SecretRedaction.h"
#include "kit/backend/ValueText.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmHelper.h"
#include "kit/runtime/InternetConnectionController.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/prefs/Prefs.h"
#include "platform/screen/Screen.h"

namespace ZephyrGM {

using ZephyrCoroutine::CoroutineController;

namespace {
std::string F(float value) { return ValueText::FormatFloat(value); }
}  // namespace

ZepGmLiveTune::ZepGmLiveTune() : Log("ZepGmLiveTune", ZephyrLog::DebugLevels::Debug) {
    std::weak_ptr<int> alive = _alive;
    _initializedConnection = ZepGm::DoAfterInitialized([this, alive] {
        if (!alive.expired()) Start();
    });
}

ZepGmLiveTune::~ZepGmLiveTune() = default;

bool ZepGmLiveTune::IsLiveTuneEnabled() {
    // -1 means the preference has not been read yet; afterwards the cached 0 or 1 is used. The
    // backend half stays false until Start, so the result is false before the handshake.
    if (_localSwitch == -1) {
        _localSwitch = platform::Prefs::HasKey(LiveTuneEnabledKey) ? platform::Prefs::GetInt(LiveTuneEnabledKey, 0) : 1;
    }
    return _localSwitch == 1 && _backendSwitch;
}

void ZepGmLiveTune::SetIsLiveTuneEnabled(bool value) {
    _localSwitch = value ? 1 : 0;
    platform::Prefs::SetInt(LiveTuneEnabledKey, _localSwitch);
}

int ZepGmLiveTune::CalculateQualitySetting(float averageFps, int targetFps) {
    // A straight line from level 1 at 0 fps to level 10 at the target rate. In the default
    // rounding mode halves go to the even number: with a target of 60, 30 fps gives 5.5 and so 6,
    // while 10 fps gives 2.5 and so 2.
    const float estimate = averageFps * 9.0f / static_cast<float>(targetFps) + 1.0f;
    return std::clamp(static_cast<int>(std::nearbyint(estimate)), 1, 10);
}

float ZepGmLiveTune::ResolutionMultiplier(int qualitySetting) { return static_cast<float>(qualitySetting + 8) / 18.0f; }

void ZepGmLiveTune::Start() {
    // Must be set before the check below, which reads it.
    _backendSwitch = ZepGm::GameSettings.LiveTuneEnabled();
    if (!IsLiveTuneEnabled()) return;
    // The size is taken before LoadConfiguration can apply a level, so it is the unscaled one.
    _initialWidth = platform::Screen::width();
    _initialHeight = platform::Screen::height();
    _source = LiveTuneSource::None;
    std::weak_ptr<int> alive = _alive;
    CoroutineController::DoAfterFixedUpdate([this, alive] {
        if (!alive.expired()) LoadConfiguration();
    });
}

void ZepGmLiveTune::LoadConfiguration() {
    if (platform::Prefs::HasKey(QualitySettingKey)) {
        const int stored = platform::Prefs::GetInt(QualitySettingKey, -1);
        // A stored level ends the tuning for this run: CanBeTuned and ApplyResult both turn back
        // on the completed flag, and the backend's level is not looked at. A negative value counts
        // as not stored.
        if (stored >= 0) {
            IsTuningCompleted = true;
            _receivedQualitySetting = stored;
            Log.Debug("Local Config will be applied. QualitySetting: " + std::to_string(stored));
            _configApplied = true;
            ApplyConfig(stored);
            return;
        }
    }
    if (!ZephyrUtils::InternetConnectionController::HasConnection()) {
        QuickTune();
        return;
    }
    std::weak_ptr<int> alive = _alive;
    ZepGm::DoAfterInitialized([this, alive](const ZepGm::Parameters& parameters, const ZepGmGameSettings&) {
        if (alive.expired()) return;
        const ZephyrUtils::JsonValue* received = parameters.Find(QualitySettingKey);
        const std::optional<int32_t> level = received ? ValueText::ParseInt32(ValueText::Of(*received)) : std::nullopt;
        // Unlike a stored level, a received one leaves the tuning open, so later snapshots may
        // still move away from it.
        if (level) {
            _source = LiveTuneSource::Remote;
            _receivedQualitySetting = *level;
            Log.Debug("Received QualitySetting from Server. QualitySetting: " + std::to_string(*level));
            _configApplied = true;
            ApplyConfig(*level);
            return;
        }
        if (received)
            Log.Error("Server returned MALFORMED QualitySetting");
        else
            Log.Debug("Server did NOT return any QualitySetting");
        _configApplied = false;
        QuickTune();
    });
}

void ZepGmLiveTune::ApplyConfig(int qualitySetting) {
    Log.Info("Config will be applied. QualitySetting: " + std::to_string(qualitySetting));
    SetQualitySetting(qualitySetting);
}

bool ZepGmLiveTune::CanBeTuned() {
    if (!IsLiveTuneEnabled()) {
        Log.Debug("LiveTune is DISABLED");
        return false;
    }
    if (IsTuningCompleted) {
        Log.Debug("Tuning is already completed");
        return false;
    }
    // A second snapshot before ApplyResult would shift the pair of rates and lose the comparison
    // for the first.
    if (_waitingForApply) {
        Log.Warning("There is unapplied results. Snapshot will NOT be taken");
        return false;
    }
    return true;
}

void ZepGmLiveTune::QuickTune() {
    if (!CanBeTuned()) return;
    Log.Debug("QuickTune is started. Taking sample");
    std::weak_ptr<int> alive = _alive;
    // 30 samples at 15 per second, which makes the two seconds.
    _sampler.TakeSample(30, 15, [this, alive](float average) {
        if (alive.expired()) return;
        RecordSample(_currentQualitySetting, average);
        // With a target of 60 the limit is 45 fps. A device above it keeps its level, and its
        // initial rate is left for the first snapshot to fill in. At 40 fps the estimate is 40 * 9
        // / 60 + 1 = 7.
        if (average / static_cast<float>(_targetFrameRate) > 0.75f) {
            Log.Debug("Average FPS: " + F(average) + ", No need to QuickTune!");
            return;
        }
        _initialFrameRate = static_cast<int>(average);
        const int level = CalculateQualitySetting(average, _targetFrameRate);
        Log.Debug("QuickTune is finished. Average FPS: " + F(average) + ", QualitySetting: " + std::to_string(level));
        SetQualitySetting(level);
    });
}

void ZepGmLiveTune::RecordSample(int qualitySetting, float averageFps) {
    // The first rate measured at a level stands. These samples are also how SetQualitySetting
    // notices that the search has come back to a level.
    if (_previousSamples.ContainsKey(qualitySetting)) {
        Log.Warning("Sample is ALREADY recorded");
        return;
    }
    _previousSamples.Add(qualitySetting, averageFps);
}

void ZepGmLiveTune::TakeSnapshot(int duration) {
    if (!CanBeTuned()) return;
    Log.Debug("Taking Snapshot");
    std::weak_ptr<int> alive = _alive;
    _sampler.TakeSample(std::max(duration, 1) * SampleRate, SampleRate, [this, alive](float average) {
        if (alive.expired()) return;
        Log.Debug("## Average FPS: " + F(average));
        RecordSample(_currentQualitySetting, average);
        // Nothing positive lies below denorm_min, so this holds for a last rate of 0 or the
        // starting -1. The second test keeps a rate that QuickTune has already recorded.
        if (_lastSnapshotFps < std::numeric_limits<float>::denorm_min() && _initialFrameRate == -1) {
            _initialFrameRate = static_cast<int>(average);
            Log.Debug("Initial FPS: " + std::to_string(_initialFrameRate));
        }
        _waitingForApply = true;
        // The older rate has to be saved before it is overwritten, since ApplyResult judges the
        // difference between the two.
        _previousSnapshotFps = _lastSnapshotFps;
        _lastSnapshotFps = average;
    });
}

void ZepGmLiveTune::ApplyResult() {
    if (IsTuningCompleted) {
        Log.Debug("Tuning is already completed");
        return;
    }
    if (!_waitingForApply) {
        Log.Debug("No Snapshot to Apply");
        return;
    }
    // The first snapshot after a configured level has nothing to be compared with. Its rate stays
    // in _lastSnapshotFps and becomes the previous one at the next snapshot.
    if (_configApplied && _previousSnapshotFps < 0) {
        Log.Debug("Config applied but previous snapshot is NOT available. Wait for next capture.");
        _waitingForApply = false;
        return;
    }
    _waitingForApply = false;

    const float last = _lastSnapshotFps;
    // A slow device gets the lower target, and nothing here raises it to 60 again. For example, 38
    // fps at level 4 after 36 fps is 1.27 times the new target, so that level becomes final.
    if (last <= static_cast<float>(MinimumInitialFrameRateLimit) ||
        (_currentQualitySetting <= 5 && last <= static_cast<float>(MinimumInitialFrameRateLimit * 2)))
        _targetFrameRate = 30;

    const float target = static_cast<float>(_targetFrameRate);
    const float ratio = last / target;
    // With no earlier snapshot the previous rate is -1, so this is (last + 1) / target and no real
    // gain. The first branch below therefore also asks for a previous rate of at least 0.
    const float increase = (last - _previousSnapshotFps) / target;
    Log.Debug("FpsToTarget: " + F(ratio) + ",\nIncreaseInLastTry: " + F(increase) + ",\nFpsOnPreviousSnapshot: " +
              F(_previousSnapshotFps) + ",\nCurrentQualitySetting: " + std::to_string(_currentQualitySetting));

    const double ratioD = ratio;
    const double increaseD = increase;
    const int midpoint = RoundHalfEven((_previousQualitySetting + _currentQualitySetting) * 0.5);
    // A large jump suggests that the level dropped further than needed. With a target of 60, going
    // from 30 fps at level 10 to 58.5 at level 6 gives a ratio of 0.975 and an increase of 0.475,
    // so level 8 is tried. If the midpoint rounds back to the current level, one step up keeps the
    // search moving.
    if (ratioD > 0.95 && increaseD > 0.3 && _previousSnapshotFps >= 0) {
        Log.Debug("Target FPS is reached. But There was too big difference try higher value");
        SetQualitySetting(midpoint == _currentQualitySetting ? _currentQualitySetting + 1 : midpoint);
    } else if (ratio > 0.9f) {
        Log.Debug("Target FPS is reached");
        SetFinalQualitySetting(_currentQualitySetting);
    } else if (std::abs(increaseD) < 0.05) {
        Log.Debug("Nothing changed on last try, stay! targetFrameRate:" + F(last));
        SetFinalQualitySetting(_currentQualitySetting);
    } else if (increaseD < -0.2) {
        Log.Debug("Gone too bad, try lower value");
        SetQualitySetting(midpoint == _currentQualitySetting ? _currentQualitySetting - 1 : midpoint);
    } else if (increaseD < -0.05) {
        Log.Debug("Gone a little bad, go back and stay");
        SetQualitySetting(_previousQualitySetting);
        // Setting a level that already has a sample may have finalized the tuning on its own.
        if (!IsTuningCompleted) SetFinalQualitySetting(_currentQualitySetting);
    } else {
        Log.Debug("Got better");
        const int estimate = CalculateQualitySetting(last, _targetFrameRate);
        // The next level is below the current one before clamping. At level 6 with 42 fps of 60
        // the estimate is 7.3, rounded to 7, which is no lower, so level 5 is tried.
        SetQualitySetting(estimate < _currentQualitySetting ? estimate : _currentQualitySetting - 1);
    }
}

void ZepGmLiveTune::SetQualitySetting(int qualitySetting) {
    int level = std::clamp(qualitySetting, 1, 10);
    // Setting the same level again only repeats its effects; the previous level and the samples
    // stay untouched.
    if (level == _currentQualitySetting) {
        Apply(level);
        return;
    }
    bool finalize = false;
    // Going back to a measured level would let the search circle, so it ends with the sampled
    // level that had the highest rate. On equal rates the one met first wins.
    if (_previousSamples.ContainsKey(level)) {
        Log.Debug("We are in a loop, choose best sample and continue");
        int bestLevel = 0;
        float bestRate = 0;
        for (const auto& [sampleLevel, rate] : _previousSamples) {
            if (rate > bestRate) {
                bestLevel = sampleLevel;
                bestRate = rate;
            }
        }
        Log.Debug("## BEST SAMPLE: QualitySetting: " + std::to_string(bestLevel) + ", FPS: " + F(bestRate));
        level = bestLevel;
        // The final cap, the report and the completion event take their rate from this field, so
        // it must belong to the chosen level and not to the last snapshot.
        _lastSnapshotFps = bestRate;
        finalize = true;
    }
    Log.Debug("Set QualitySetting: " + std::to_string(level));
    _previousQualitySetting = _currentQualitySetting;
    _currentQualitySetting = level;
    Apply(level);
    // Has to follow Apply, which sets the frame rate to the target and would overwrite the final
    // cap.
    if (finalize) SetFinalQualitySetting(level);
}

void ZepGmLiveTune::Apply(int qualitySetting) {
    platform::Screen::SetTargetFrameRate(_targetFrameRate);
    platform::Screen::SetVSync(false);
    _qualitySettingsApplied.Raise(qualitySetting);
}

void ZepGmLiveTune::SetFinalQualitySetting(int qualitySetting) {
    IsTuningCompleted = true;
    // Truncated, so 57.8 becomes a cap of 57. The cap is the rate the device reached, not the
    // target.
    const int finalFps = static_cast<int>(_lastSnapshotFps);
    Log.Info("Best value for Quality Setting is: " + std::to_string(qualitySetting) +
             ", best FPS available: " + F(_lastSnapshotFps));
    // LoadConfiguration finds this key at the next start and skips the tuning.
    platform::Prefs::SetInt(QualitySettingKey, qualitySetting);
    platform::Screen::SetTargetFrameRate(finalFps);
    // The source stays Remote when tuning ends on the received level. With nothing received the
    // field is 0, which lies outside the levels 1 to 10.
    if (_receivedQualitySetting != qualitySetting) _source = LiveTuneSource::Runtime;
    ReportPerformance(qualitySetting, _initialFrameRate, finalFps);
    _tuningCompleted.Raise(qualitySetting, finalFps, _source);
}

void ZepGmLiveTune::ReportPerformance(int qualitySetting, int initialFps, int finalFps) {
    CoroutineController::StartCoroutine(PerformanceReportRoutine(qualitySetting, initialFps, finalFps, Log));
}

platform::Routine ZepGmLiveTune::PerformanceReportRoutine(int qualitySetting, int initialFps, int finalFps,
                                                          ZephyrLog::ZepLog log) {
    // Holds its own logger: the report reads nothing of the service once started.
    if (!ZepGm::IsInitialized()) {
        log.Error("ZepGm is NOT Initialized yet!");
        co_return;
    }
    const ZepGmConfig* config = ZepGm::Config();
    log.Debug("PerformanceReport:\nplayerId:" + std::to_string(ZepGm::PlayerId) + "\ngameId: " +
              std::to_string(config ? config->GameId() : 0) + "\nqualitySetting: " + std::to_string(qualitySetting) +
              "\ninitialFps: " + std::to_string(initialFps) + "\nfinalFps: " + std::to_string(finalFps));
    platform::WebForm form = ZepGm::CreateRequest();
    form.AddField("deviceModel", config ? config->DeviceModel() : std::string());
    form.AddField("deviceOs", config ? config->DeviceOs() : std::string());
    form.AddField("qualitySetting", static_cast<int64_t>(qualitySetting));
    form.AddField("initialFps", static_cast<int64_t>(initialFps));
    form.AddField("finalFps", static_cast<int64_t>(finalFps));
    auto request = PostToBackend(PerformancePath, form, 0);
    // Waits for the request to finish; the local handle keeps it available for reading the result
    // afterwards.
    co_yield request;
    const platform::WebRequestResult& result = request->Result();
    std::optional<ZepGm::Parameters> answer;
    if (result.status != 200) {
        log.Error(RedactSecrets("Performance report REJECTED! responseCode: " + std::to_string(result.status) +
                                " errorCode: " + result.body));
    } else if (ZepGmHelper::GetServerResult(result.body, answer)) {
        log.Info("Performance report is sent!");
    }
}

}  // namespace ZephyrGM
