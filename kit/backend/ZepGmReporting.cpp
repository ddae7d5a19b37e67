/*
 * Reports payments, the push token, A/B test groups and the advertising id to the backend, and
 * passes watched ads on to the session reporter. Each report runs as a coroutine that fills a form
 * with the player id, posts it, yields until the answer is there and then judges it. Push token
 * and advertising id reports repeat after RetryInterval until accepted, then leave a mark in
 * prefs; payments and A/B updates are tried once and tell the outcome through a callback. Closures
 * and routines that use this object hold a weak pointer to _alive and test it after a wait, since
 * the object may be gone by then.
 */
#include "kit/backend/ZepGmReporting.h"

#include <charconv>

#include "kit/backend/BackendRequest.h"
#include "kit/backend/SecretRedaction.h"
#include "kit/backend/ZepGmConfig.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/backend/ZepGmHelper.h"
#include "kit/backend/ZepGmSessionReporting.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/prefs/Prefs.h"

namespace ZephyrGM {

using platform::Prefs;
using ZephyrCoroutine::CoroutineController;

namespace {

// The shortest text that reads back as the same number, in the invariant format ("0.99").
std::string InvariantDecimal(double value) {
    // Without a precision argument to_chars writes the shortest round-trip form and ignores the
    // locale, so the separator is a point. It may choose exponent form when that is shorter: 1e20
    // becomes "1e+20". The buffer has ample room for a double in this form.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

platform::WebForm PlayerRequest() {
    // The player id is read at the moment the form is built, so the routines check IsInitialized
    // before calling this.
    platform::WebForm form = ZepGm::CreateRequest();
    form.AddField("playerId", ZepGm::PlayerId);
    return form;
}

}  // namespace

ZepGmReporting::ZepGmReporting() : Log("ZepGm", ZephyrLog::DebugLevels::Debug) {
    _advertisingIdConnection = ZepGmConfig::AdvertisingIdReceived().Subscribe([this] { OnAdvertisingIdReceived(); });
    // The status is followed only while the user has not decided yet. With a decision already
    // made, the id is reported through OnAdvertisingIdReceived alone.
    if (ZepGmIDFAController::AuthorizationStatus() == IDFAAuthorizationStatus::NotDetermined) {
        _statusConnection = ZepGmIDFAController::AuthorizationStatusChanged().Subscribe(
            [this](IDFAAuthorizationStatus status) { OnAuthorizationStatusChanged(status); });
    }
    _sessionReporting = std::make_unique<ZepGmSessionReporting>();
}

ZepGmReporting::~ZepGmReporting() = default;

std::string ZepGmReporting::StartInstance(platform::Routine routine) {
    // Calls are independent: each runs under a key of its own, so one in flight never refuses
    // the next.
    std::string key = CoroutineController::GenerateKey(routine) + "#" + std::to_string(++_instances);
    // The key must be built before this move, because GenerateKey reads the routine that is given
    // away here.
    CoroutineController::StartCoroutine(std::move(routine), key);
    return key;
}

void ZepGmReporting::SaveAdWatched(const ImpressionData& data) { _sessionReporting->SaveAdWatched(data); }
void ZepGmReporting::SaveAdWatched(AdFormat format) { _sessionReporting->SaveAdWatched(format); }

// ---- Payment ----

void ZepGmReporting::Payment(bool isSubscription, const std::string& receipt, bool userInitiated,
                             std::optional<double> price, const std::string& currency,
                             const PaymentCallback& callback) {
    // The closure may run long after this call, so it takes a weak pointer and tests it before
    // touching any member.
    std::weak_ptr<int> alive = _alive;
    // Each call waits on its own: several payments may be waiting for the handshake at once.
    ZepGm::DoAfterInitialized([this, alive, isSubscription, receipt, userInitiated, price, currency, callback] {
        if (alive.expired()) return;
        if (receipt.empty()) {
            Log.Error("Receipt is EMPTY!");
            if (callback) callback(false, std::nullopt);
            return;
        }
        Log.Debug("Payment is started");
        _paymentKey =
            StartInstance(PaymentRoutine(isSubscription, receipt, userInitiated, price, currency, callback, alive));
    });
}

// Follows the payment started last. The key is set only when a routine starts, so a first payment
// still waiting for the handshake does not count as in progress.
bool ZepGmReporting::IsPaymentInProgress() const {
    return !_paymentKey.empty() && CoroutineController::IsCoroutineRunning(_paymentKey);
}

// The strings and the callback are taken by value so that they live in the coroutine frame;
// references to the caller's arguments would dangle once the routine is resumed later.
platform::Routine ZepGmReporting::PaymentRoutine(bool isSubscription, std::string receipt, bool userInitiated,
                                                 std::optional<double> price, std::string currency,
                                                 PaymentCallback callback, std::weak_ptr<int> alive) {
    if (alive.expired()) co_return;
    if (!ZepGm::IsInitialized()) {
        Log.Error("Zephyr GM is NOT initialized yet!", "PaymentRoutine");
        co_return;
    }
    const std::string priceText = price ? InvariantDecimal(*price) : std::string();
    Log.Debug(RedactSecrets(std::string("Payment:\nIsSubscription: ") + (isSubscription ? "True" : "False") +
                            "\nPrice: " + priceText + "\nCurrency: " + currency +
                            "\nIsNewPayment: " + (userInitiated ? "True" : "False") + "\nReceipt: " + receipt));
    platform::WebForm form = PlayerRequest();
    form.AddField("isSubscription", static_cast<int64_t>(isSubscription ? 1 : 0));
    form.AddField("receipt", receipt);
    // An unknown price is left out of the form instead of being sent as 0, which would read as a
    // real price.
    if (price) form.AddField("price", priceText);
    if (!currency.empty()) form.AddField("currency", currency);
    form.AddField("userInitiated", static_cast<int64_t>(userInitiated ? 1 : 0));
    auto request = PostToBackend(PaymentPath, form, 0);
    Log.Debug("Sending PAYMENT request");
    co_yield request;
    // If the object went away during the request, the routine ends without calling back, even
    // though the backend may have handled the payment.
    if (alive.expired()) co_return;
    const platform::WebRequestResult& result = request->Result();
    if (result.status != 200) {
        Log.Error(RedactSecrets("Payment REJECTED! responseCode: " + std::to_string(result.status) +
                                " errorCode: " + result.body));
        if (callback) callback(false, std::nullopt);
        co_return;
    }
    std::optional<ZepGm::Parameters> answer;
    // A status of 200 is not enough: the body must also pass GetServerResult. A refusal at this
    // stage calls back with false and whatever was read into answer, while a refusal by status
    // carries no parameters.
    if (ZepGmHelper::GetServerResult(result.body, answer)) {
        if (callback) callback(true, answer);
        Log.Info("Payment APPROVED!");
    } else if (callback) {
        callback(false, answer);
    }
}

// ---- Push token ----

void ZepGmReporting::UpdatePushToken(const std::string& pushToken, const std::string& oneSignalId) {
    Log.Debug(RedactSecrets("Token: " + pushToken + ", OneSignalId: " + oneSignalId), "UpdatePushToken");
    std::weak_ptr<int> alive = _alive;
    ZepGm::DoAfterInitialized([this, alive, pushToken, oneSignalId] {
        if (!alive.expired()) StartInstance(UpdatePushTokenRoutine(pushToken, oneSignalId, alive));
    });
}

platform::Routine ZepGmReporting::UpdatePushTokenRoutine(std::string pushToken, std::string oneSignalId,
                                                         std::weak_ptr<int> alive) {
    if (alive.expired()) co_return;
    if (pushToken.empty()) {
        Log.Error("Push token can NOT be empty");
        co_return;
    }
    // The mark is kept in prefs and outlasts the run. Once one token has been accepted, later
    // calls stop here, whatever token they carry.
    if (Prefs::GetInt(ZepGmConfig::IsPushTokenSentKey, 0) == 1) {
        Log.Error("PushToken is ALREADY updated!", "UpdatePushTokenRoutine");
        co_return;
    }
    if (!ZepGm::IsInitialized()) {
        Log.Error("Zephyr GM is NOT initialized yet!", "UpdatePushTokenRoutine");
        co_return;
    }
    platform::WebForm form = PlayerRequest();
    form.AddField("pushToken", pushToken);
    auto request = PostToBackend(PushPath, form, RequestTimeout);
    Log.Debug(RedactSecrets("Token: " + pushToken), "UpdatePushTokenRoutine");
    co_yield request;
    if (alive.expired()) co_return;
    const platform::WebRequestResult& result = request->Result();
    std::optional<ZepGm::Parameters> answer;
    if (result.status != 200 || !ZepGmHelper::GetServerResult(result.body, answer)) {
        Log.Error(RequestFailure("Push Attributes Update FAILED!", result));
        // The retry goes through the public method, so it waits for initialization and tests the
        // mark again. There is no limit on the number of attempts.
        CoroutineController::DoAfterGivenTime(RetryInterval, [this, alive, pushToken, oneSignalId] {
            if (!alive.expired()) UpdatePushToken(pushToken, oneSignalId);
        });
        co_return;
    }
    Log.Debug("Push Token is updated successfully");
    Prefs::SetInt(ZepGmConfig::IsPushTokenSentKey, 1);
}

// ---- A/B test ----

void ZepGmReporting::UpdateAbTestAttributes(int abTestId, int abTestGroup, std::function<void(bool)> callback) {
    // Starts at once instead of queuing for the handshake, so it is meant to be called after
    // initialization.
    StartInstance(UpdateAbTestAttributesCoroutine(abTestId, abTestGroup, std::move(callback), Log));
}

platform::Routine ZepGmReporting::UpdateAbTestAttributesCoroutine(int abTestId, int abTestGroup,
                                                                  std::function<void(bool)> callback,
                                                                  ZephyrLog::ZepLog log) {
    // Holds its own logger: the caller learns the outcome even when the service is gone.
    if (!ZepGm::IsInitialized()) {
        log.Error("Zephyr GM is NOT initialized yet!", "UpdateAbTestAttributesCoroutine");
        co_return;
    }
    platform::WebForm form = PlayerRequest();
    form.AddField("abTestId", static_cast<int64_t>(abTestId));
    form.AddField("abTestGroup", static_cast<int64_t>(abTestGroup));
    auto request = PostToBackend(AbTestPath, form, RequestTimeout);
    log.Debug("Sending updatePlayerAbTestAttributes request");
    co_yield request;
    const bool ok = IsAcceptedAnswer(request->Result());
    if (ok)
        log.Debug("AB Test Attributes is updated successfully");
    else
        log.Error("AB Test update FAILED!");
    // A failed request and a refused answer both arrive as false. Nothing is retried here, so
    // trying again is up to the caller.
    if (callback) callback(ok);
}

// ---- Advertising id ----

void ZepGmReporting::OnAdvertisingIdReceived() {
    std::weak_ptr<int> alive = _alive;
    _gateConnection = ZepGmControllerBase::DoAfterInitialized([this, alive] {
        if (alive.expired()) return;
        const ZepGmConfig* config = ZepGm::Config();
        // A missing config counts as not being the first session. In later sessions this path
        // sends nothing.
        if (config && config->IsFirstSession())
            ReportAdvertisingId(false);
        else
            Log.Debug("Not First Session, Skip Advertiser Id Update");
    });
}

void ZepGmReporting::OnAuthorizationStatusChanged(IDFAAuthorizationStatus status) {
    _statusConnection.Disconnect();
    // The first status change ends the subscription, whatever it brings. Passing true skips the
    // already-sent mark, so the id goes out even if one was accepted earlier.
    if (status == IDFAAuthorizationStatus::Authorized) ReportAdvertisingId(true);
}

void ZepGmReporting::ReportAdvertisingId(bool force) { StartInstance(ReportAdvertisingIdCoroutine(force, _alive)); }

platform::Routine ZepGmReporting::ReportAdvertisingIdCoroutine(bool force, std::weak_ptr<int> alive) {
    if (alive.expired()) co_return;
    const std::string id = Prefs::GetString(ZepGmConfig::AdvertisingIdKey);
    if (id.empty() || id == ZepGmConfig::ZeroAdvertisingId) co_return;
    if (!ZepGm::IsInitialized()) {
        Log.Error("Zephyr GM is NOT initialized yet!", "ReportAdvertisingIdCoroutine");
        // The routine ends and a new one starts after initialization. It keeps the force choice
        // but reads the id from prefs afresh.
        _initializedConnection = ZepGm::DoAfterInitialized([this, alive, force] {
            if (!alive.expired()) ReportAdvertisingId(force);
        });
        co_return;
    }
    // With the mark at 1, an unforced report stops here and a forced one goes on; with the mark at
    // 0 both are sent.
    if (!force && Prefs::GetInt(ZepGmConfig::AdvertisingIdUpdatedKey, 0) == 1) {
        Log.Info("Advertising Id is ALREADY Sent!");
        co_return;
    }
    platform::WebForm form = PlayerRequest();
    form.AddField("advertiserId", id);
    auto request = PostToBackend(AdvertiserIdPath, form, RequestTimeout);
    Log.Debug("Sending updatePlayerAdvertiserId request");
    co_yield request;
    if (alive.expired()) co_return;
    if (!IsAcceptedAnswer(request->Result())) {
        Log.Error("Player Advertising Id could NOT be updated! Retrying...");
        CoroutineController::DoAfterGivenTime(RetryInterval, [this, alive, force] {
            if (!alive.expired()) ReportAdvertisingId(force);
        });
        co_return;
    }
    Log.Debug("Player Advertising Id is updated successfully");
    // Set only after acceptance, so a report cut short by the end of the run leaves no new mark. A
    // forced report sets it too, which stops later unforced ones.
    Prefs::SetInt(ZepGmConfig::AdvertisingIdUpdatedKey, 1);
}

}  // namespace ZephyrGM
