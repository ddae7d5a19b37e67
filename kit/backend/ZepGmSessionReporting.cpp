/*
 * Turns play time and watched adverts into backend reports, which in the default mode survive
 * failed requests and ended runs. Interval, pause and focus events stop the stopwatch and hand its
 * seconds to ReportSession, which banks them in Prefs before it picks a mode. In the default mode
 * the bank and the stored impressions become a keyed entry in a queue, SendSessionDataRoutine
 * posts the whole queue, and accepted keys move to a second list that NotifyServerRoutine
 * confirms. _updateInProgress and _confirming admit one send and one confirmation at a time, so a
 * path that ends while the object lives has to clear its flag.
 */
#include "kit/backend/ZepGmSessionReporting.h"

#include <algorithm>
#include <chrono>

#include "kit/backend/BackendRequest.h"
#include "kit/backend/SecretRedaction.h"
#include "kit/backend/UnreadableValue.h"
#include "kit/backend/ValueText.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace ZephyrGM {

using platform::Prefs;
using ZephyrCoroutine::CoroutineController;

namespace {

// "<playerId>_<seconds>", the only form the backend takes.
bool IsEntryKey(std::string_view key) {
    // Splits at the first bar and wants digits on both sides: "12_1700" passes, while "12",
    // "_1700", "12_" and "12_17_3" fail, the last because its second part still holds a bar.
    const size_t bar = key.find('_');
    if (bar == 0 || bar == std::string_view::npos || bar + 1 == key.size()) return false;
    auto digits = [](std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; };
    return digits(key.substr(0, bar)) && digits(key.substr(bar + 1));
}

// Only logs; the entry or key itself is removed by the erase_if predicate that calls this.
void DropMalformedKey(const std::string& key, const char* where) {
    platform::Log::Warning("Session key \"" + key + "\" in \"" + where + "\" is malformed and is dropped");
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The search result is capped at the text's size, so the last part needs no comma after it,
    // and start then passes the size and ends the loop. Empty parts are skipped: "a,,b," gives "a"
    // and "b".
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string Join(const std::vector<std::string>& keys) {
    std::string text;
    for (const auto& key : keys) {
        if (!text.empty()) text += ',';
        text += key;
    }
    return text;
}

}  // namespace

ZepGmSessionReporting::ZepGmSessionReporting() : Log("ZepGmSessionReporting", ZephyrLog::DebugLevels::Debug) {
    std::weak_ptr<int> alive = _alive;
    _nativeUiConnection =
        ZepGmIDFAController::IDFANativeUiAuthorizationInitiated().Subscribe([this](bool atStart, bool, int) {
            // The platform dialog at start-up is not play time; the status change after it resumes.
            if (atStart) _stopwatch.Stop();
        });
    _statusConnection =
        ZepGmIDFAController::AuthorizationStatusChanged().Subscribe([this](IDFAAuthorizationStatus) { ResumeTimer(); });
    _gateConnection = ZepGmControllerBase::DoAfterInitialized([this, alive] {
        if (alive.expired()) return;
        _pauseConnection =
            ZepGmControllerBase::PauseStateChanged().Subscribe([this](bool paused) { OnPauseStateChanged(paused); });
        _focusConnection =
            ZepGmControllerBase::FocusStateChanged().Subscribe([this](bool focused) { OnFocusStateChanged(focused); });
        _stopwatch.Start();
    });
    _initializedConnection = ZepGm::DoAfterInitialized([this, alive] {
        if (alive.expired() || ZepGm::GameSettings.LegacyMarketingEnabled()) return;
        // The default "{}" is not empty, so this also passes when nothing was ever stored.
        // ReportForNewMarketing then finds no keys and sends nothing.
        if (!Prefs::GetString(SentImpressionDataKey, "{}").empty()) {
            // Banked seconds and entries of an earlier run go out at once.
            ReportSession(0, false);
        }
        // Keys accepted but never confirmed (the run ended first) are confirmed now, unless a
        // send is on its way: its success confirms every stored key.
        if (!_updateInProgress && !Prefs::GetString(UpdatedSessionDataKeysKey).empty()) NotifyServerWithKeys();
        // Has to follow the report above, because ReportForNewMarketing stops the interval routine
        // and would otherwise leave it stopped when there is nothing to send.
        StartIntervalRoutine();
    });
}

ZepGmSessionReporting::~ZepGmSessionReporting() { StopIntervalRoutine(); }

void ZepGmSessionReporting::StartIntervalRoutine() {
    StopIntervalRoutine();
    _intervalRunning = true;
    CoroutineController::StartCoroutine(IntervalRoutine(_alive), IntervalRoutineKey, false);
}

void ZepGmSessionReporting::StopIntervalRoutine() {
    // The key is shared by the whole class, so the flag keeps an object from stopping a routine
    // that it did not start itself.
    if (!_intervalRunning) return;
    _intervalRunning = false;
    if (CoroutineController::IsCoroutineRunning(IntervalRoutineKey))
        CoroutineController::StopCoroutine(IntervalRoutineKey);
}

platform::Routine ZepGmSessionReporting::IntervalRoutine(std::weak_ptr<int> alive) {
    while (true) {
        co_yield platform::WaitSeconds{ReportInterval};
        if (alive.expired()) co_return;
        Log.Debug("Interval arrived. Send Session Data!");
        if (!_stopwatch.IsRunning()) {
            // Out of focus while the game runs on: that time was reported when the focus went,
            // so nothing is counted twice; the stopwatch waits for the focus to return.
            continue;
        }
        _stopwatch.Stop();
        // In the default mode a report that goes ahead stops this routine by its key, and the
        // accepted send starts a fresh one. Half seconds round to the even number, so 30.5 banks
        // 30 and 31.5 banks 32.
        ReportSession(RoundHalfEven(_stopwatch.ElapsedSeconds()), true);
        _stopwatch.Restart();
    }
}

void ZepGmSessionReporting::ReportSession(int duration, bool update) {
    // Banking comes before every check below, so seconds that arrive before initialization or
    // during a running send are kept for a later report. Callers with update false add nothing,
    // since their seconds are already stored.
    if (update) Prefs::SetInt(SessionDurationKey, Prefs::GetInt(SessionDurationKey, 0) + duration);
    if (!ZepGm::IsInitialized()) return;
    if (ZepGm::GameSettings.LegacyMarketingEnabled()) {
        ReportLegacy();
        return;
    }
    if (_updateInProgress) {
        Log.Error("Task Is Already Running!");
        return;
    }
    _updateInProgress = true;
    ReportForNewMarketing(duration, update);
}

void ZepGmSessionReporting::ReportLegacy() {
    // Sends the whole bank rather than the latest stretch, so seconds banked before initialization
    // are included.
    const int duration = Prefs::GetInt(SessionDurationKey, 0);
    if (duration <= 0) {
        Log.Error("Duration can NOT be lower than 1!");
        return;
    }
    platform::WebForm form = ZepGm::CreateRequest();
    form.AddField("playerId", ZepGm::PlayerId);
    form.AddField("duration", static_cast<int64_t>(duration));
    form.AddField("rewardedWatched", static_cast<int64_t>(_rewardedWatched));
    form.AddField("interstitialWatched", static_cast<int64_t>(_interstitialWatched));
    form.AddField("bannerWatched", static_cast<int64_t>(_bannerWatched));
    PostToBackend(LegacyPath, form, 0);
    _rewardedWatched = 0;
    _interstitialWatched = 0;
    _bannerWatched = 0;
    // Also sets the banked seconds to zero, without which the next legacy report would send them
    // again.
    ClearImpressionData();
}

void ZepGmSessionReporting::ReportForNewMarketing(int duration, bool update) {
    if (!ZepGm::IsInitialized()) {
        Log.Error("Zephyr GM is NOT initialized yet!");
        // ReportSession set the flag before calling, so each early return clears it; left set, it
        // would turn away all later reports.
        _updateInProgress = false;
        return;
    }
    const int banked = Prefs::GetInt(SessionDurationKey, 0);
    if (update && banked <= 0) {
        Log.Error("Duration can NOT be lower than 1!");
        _updateInProgress = false;
        return;
    }
    // Placed after the checks, so a refused report leaves the interval running. From here on the
    // next interval is started by an accepted send.
    StopIntervalRoutine();

    SentSessionDataContainer pending = ReadPendingEntries();
    // Read after ReadPendingEntries, which may have rewritten the stored text without malformed
    // entries. Read earlier, the text could contain entries that are missing from the keys
    // collected below.
    std::string entryText = Prefs::GetString(SentImpressionDataKey, "{}");
    std::string impressionText = Prefs::GetString(RawImpressionDataKey, "{}");
    if (!ImpressionDataContainer::FromJsonText(impressionText)) {
        SetAsideUnreadable(RawImpressionDataKey, "advert impressions");
        // The banked seconds can still go out, with an empty impression collection in place of the
        // unreadable one.
        impressionText = "{}";
    }
    // With nothing banked and no impressions no entry is made, and only the entries already queued
    // are sent again.
    if (banked > 0 || impressionText != "{}") {
        // The entry, its key's clock and the cleared bank land together: a kill can neither
        // lose the seconds nor report them twice.
        Prefs::Transaction transaction;
        SentSessionData entry;
        entry.k = NewEntryKey();
        entry.d = banked;
        entry.i = impressionText;
        Log.Debug(RedactSecrets("NewSessionData: Duration: " + std::to_string(banked) +
                                ", ImpressionData: " + impressionText + " "));
        pending.impressionDataList.push_back(std::move(entry));
        entryText = pending.ToJsonText();
        Prefs::SetString(SentImpressionDataKey, entryText);
        ClearImpressionData();
        transaction.Commit();
    }
    std::vector<std::string> keys;
    keys.reserve(pending.impressionDataList.size());
    // The keys name exactly the entries in entryText, so an accepted answer removes those and no
    // others.
    for (const auto& entry : pending.impressionDataList) keys.push_back(entry.k);
    if (keys.empty()) {
        _updateInProgress = false;
        return;
    }
    Log.Debug(RedactSecrets("Sending Session Data:\n" + entryText));
    CoroutineController::StartCoroutine(SendSessionDataRoutine(entryText, std::move(keys), banked, _alive),
                                        ReportRoutineKey, true);
}

platform::Routine ZepGmSessionReporting::SendSessionDataRoutine(std::string entryText, std::vector<std::string> keys,
                                                                int duration, std::weak_ptr<int> alive) {
    if (alive.expired()) co_return;
    platform::WebForm form = ZepGm::CreateRequest();
    form.AddField("playerId", ZepGm::PlayerId);
    form.AddField("sessionData", entryText);
    auto request = PostToBackend(SessionDataPath, form, RequestTimeout);
    co_yield request;
    if (alive.expired()) co_return;
    const platform::WebRequestResult& result = request->Result();
    if (!IsAcceptedAnswer(result)) {
        Log.Error(RequestFailure("ReportSessionForNewMarketing FAILED!", result));
        CoroutineController::DoAfterGivenTime(
            RetryInterval,
            [this, alive, duration] {
                // With update false the duration is not banked a second time; its seconds already
                // sit in the queued entry, which this call sends again under the same key.
                if (!alive.expired()) ReportSession(duration, false);
            },
            std::string(RetrySessionDataKey), false, true);
        // Cleared without waiting for the retry, so a pause or focus loss in the meantime can send
        // the queue sooner, together with its own new entry.
        _updateInProgress = false;
        co_return;
    }

    {
        // Accepted entries leave the queue and their keys await confirmation, together.
        Prefs::Transaction transaction;
        SentSessionDataContainer pending = ReadPendingEntries();
        auto& list = pending.impressionDataList;
        for (const auto& key : keys) {
            auto found = std::find_if(list.rbegin(), list.rend(), [&](const SentSessionData& e) { return e.k == key; });
            // A reverse iterator's base() points one element past the one it refers to, hence the
            // step first. For a match at the last of three entries, base() alone would be end(),
            // while next(found).base() is index 2.
            if (found != list.rend()) list.erase(std::next(found).base());
        }
        Prefs::SetString(SentImpressionDataKey, list.empty() ? std::string("{}") : pending.ToJsonText());
        const std::string stored = Prefs::GetString(UpdatedSessionDataKeysKey);
        const std::string joined = Join(keys);
        // New keys go at the end, because NotifyServerRoutine recognises the keys it sent as the
        // beginning of this text.
        Prefs::SetString(UpdatedSessionDataKeysKey, stored.empty() ? joined : stored + "," + joined);
        transaction.Commit();
    }
    // Runs after the commit because it reads the stored keys. If a confirmation is already in
    // flight it does nothing, and that one picks up the added keys.
    NotifyServerWithKeys();
    StartIntervalRoutine();
    _updateInProgress = false;
}

SentSessionDataContainer ZepGmSessionReporting::ReadPendingEntries() {
    auto read = SentSessionDataContainer::FromJsonText(Prefs::GetString(SentImpressionDataKey, "{}"));
    if (!read) {
        SetAsideUnreadable(SentImpressionDataKey, "session entries");
        return {};
    }
    auto& list = read->impressionDataList;
    const size_t before = list.size();
    std::erase_if(list, [](const SentSessionData& entry) {
        if (IsEntryKey(entry.k)) return false;
        DropMalformedKey(entry.k, SentImpressionDataKey);
        return true;
    });
    // Writes back only when something was dropped, so that the same malformed entries are not met
    // and logged at every read.
    if (list.size() != before)
        Prefs::SetString(SentImpressionDataKey, list.empty() ? std::string("{}") : read->ToJsonText());
    // The list above is a reference into this object and must not be used after the move. Without
    // std::move the entries would be copied, since *read is not a plain local variable.
    return std::move(*read);
}

std::string ZepGmSessionReporting::ReadKeysToConfirm() {
    const std::string stored = Prefs::GetString(UpdatedSessionDataKeysKey);
    std::vector<std::string> keys = Split(stored);
    std::erase_if(keys, [](const std::string& key) {
        if (IsEntryKey(key)) return false;
        DropMalformedKey(key, UpdatedSessionDataKeysKey);
        return true;
    });
    std::string joined = Join(keys);
    // The stored text has to match the returned one exactly, since NotifyServerRoutine later
    // compares the two character by character. Split also drops empty parts, so "7_100,,7_130" is
    // stored again as "7_100,7_130".
    if (joined != stored) Prefs::SetString(UpdatedSessionDataKeysKey, joined);
    return joined;
}

void ZepGmSessionReporting::NotifyServerWithKeys() {
    if (Prefs::GetString(UpdatedSessionDataKeysKey).empty()) {
        Log.Error("No keys to notify server!", "NotifyServer");
        return;
    }
    // The confirmation in flight sends the keys added meanwhile when it is answered.
    if (_confirming) return;
    _confirming = true;
    CoroutineController::StartCoroutine(NotifyServerRoutine(_alive));
}

platform::Routine ZepGmSessionReporting::NotifyServerRoutine(std::weak_ptr<int> alive) {
    if (alive.expired()) co_return;
    if (!ZepGm::IsInitialized()) {
        Log.Error("Zephyr GM is NOT initialized yet!");
        _confirming = false;
        co_return;
    }
    const std::string keys = ReadKeysToConfirm();
    if (keys.empty()) {
        _confirming = false;
        co_return;
    }
    Log.Debug(RedactSecrets("Sending UpdateSessionDataSuccess with: " + keys));
    platform::WebForm form = ZepGm::CreateRequest();
    form.AddField("keys", keys);
    auto request = PostToBackend(SessionDataSuccessPath, form, RequestTimeout);
    co_yield request;
    // An expired token means that the object is gone, so not even _confirming may be touched. This
    // check has to stay ahead of every use of a member after the wait.
    if (alive.expired()) co_return;
    // Cleared before the answer is examined, because NotifyServerWithKeys returns at once while it
    // is set and both follow-up calls below would do nothing. After a failure the keys stay stored
    // for the retry.
    _confirming = false;
    const platform::WebRequestResult& result = request->Result();
    if (!IsAcceptedAnswer(result)) {
        Log.Error(RequestFailure("NotifyServer FAILED!", result));
        CoroutineController::DoAfterGivenTime(
            RetryInterval,
            [this, alive] {
                if (!alive.expired()) NotifyServerWithKeys();
            },
            std::string(RetrySessionSuccessKey), false, true);
        co_return;
    }
    Log.Debug("UpdateSessionDataSuccess successful");
    // Keys added while this confirmation was in flight stay, and go in a confirmation of their own.
    const std::string now = Prefs::GetString(UpdatedSessionDataKeysKey);
    // With "7_100" sent and "7_100,7_130" stored, the prefix matches and a comma follows at index
    // 5, so "7_130" is what remains. The comma test keeps "7_100" from matching the start of a
    // longer key such as "7_1005".
    const bool more = now.size() > keys.size() && now.compare(0, keys.size(), keys) == 0 && now[keys.size()] == ',';
    Prefs::SetString(UpdatedSessionDataKeysKey, more ? now.substr(keys.size() + 1) : std::string());
    if (more) {
        CoroutineController::DoAfterFixedUpdate([this, alive] {
            if (!alive.expired()) NotifyServerWithKeys();
        });
    }
}

std::string ZepGmSessionReporting::NewEntryKey() {
    const auto now = std::chrono::floor<std::chrono::seconds>(ZepGm::ServerTimeNow()).time_since_epoch().count();
    const auto last = ValueText::ParseInt64(Prefs::GetString(LastEntryKeyTimeKey)).value_or(0);
    // Takes the later of the clock and one past the last key. With 1000 stored, a clock at 1000 or
    // set back to 990 gives 1001, and a clock at 1030 gives 1030. A missing or unreadable stored
    // value counts as 0.
    const int64_t seconds = std::max<int64_t>(now, last + 1);
    Prefs::SetString(LastEntryKeyTimeKey, std::to_string(seconds));
    // PlayerId must not be negative, since IsEntryKey accepts digits only and would drop the entry
    // at the next read.
    return std::to_string(ZepGm::PlayerId) + "_" + std::to_string(seconds);
}

void ZepGmSessionReporting::ClearImpressionData() {
    // The collection in memory is emptied along with its stored text; otherwise the next
    // StoreImpressions would write the reported impressions back and they would be sent twice.
    _impressions.Clear();
    Prefs::SetString(RawImpressionDataKey, "{}");
    Prefs::SetInt(SessionDurationKey, 0);
}

void ZepGmSessionReporting::StoreImpressions() {
    ImpressionDataContainer container;
    for (const auto& [key, data] : _impressions) container.impressionDataList.push_back(data);
    // Rewrites the whole collection at every advert, so the impressions counted so far are in
    // Prefs if the run ends before a report.
    Prefs::SetString(RawImpressionDataKey, container.ToJsonText());
}

void ZepGmSessionReporting::SaveAdWatched(const ImpressionData& data) {
    const std::string key = data.n + "_" + data.f;
    if (ImpressionData* stored = _impressions.Find(key)) {
        // Only c and r add up: a stored c of 2 and a new c of 1 give 3. The other fields keep the
        // values of the first impression with this key.
        stored->c += data.c;
        stored->r += data.r;
    } else {
        _impressions.Add(key, data);
    }
    StoreImpressions();
}

void ZepGmSessionReporting::SaveAdWatched(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            ++_bannerWatched;
            break;
        case AdFormat::Interstitial:
            ++_interstitialWatched;
            break;
        case AdFormat::RewardedVideo:
            ++_rewardedWatched;
            break;
        default:
            Log.Error(std::string("Enter a valid AdFormat! Current AdFormat: ") + ToString(format));
            // Leaves before the impression is made, so an unsupported format changes neither the
            // counters nor the stored collection.
            return;
    }
    ImpressionData data;
    data.n = "NaN";
    data.c = 1;
    // The counters above feed ReportLegacy and this impression feeds the default mode; both are
    // kept because the mode is not looked at here.
    SaveAdWatched(data);
    Log.Debug("Ad Watch is count");
}

void ZepGmSessionReporting::StopAndReport() {
    // Pause and focus loss can both arrive on one trip to the background. The second finds the
    // stopwatch stopped and returns, so the stretch is banked once.
    if (!_stopwatch.IsRunning()) return;
    _stopwatch.Stop();
    ReportSession(RoundHalfEven(_stopwatch.ElapsedSeconds()), true);
}

void ZepGmSessionReporting::ResumeTimer() {
    // When the end of a pause and the return of focus both arrive, the second must not restart a
    // running stopwatch, which would discard the seconds since the first.
    if (_stopwatch.IsRunning()) return;
    _stopwatch.Restart();
}

void ZepGmSessionReporting::OnPauseStateChanged(bool paused) {
    if (paused)
        StopAndReport();
    else
        ResumeTimer();
}

void ZepGmSessionReporting::OnFocusStateChanged(bool focused) {
    if (focused)
        ResumeTimer();
    else
        StopAndReport();
}

}  // namespace ZephyrGM
