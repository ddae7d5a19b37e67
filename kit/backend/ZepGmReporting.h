/*
 * Declares the class that turns game calls and advertising events into backend posts, with one
 * path constant and one routine for each kind of report. Three of the four routines take a
 * weak_ptr of the type held in _alive, which lets them tell after a wait whether the object still
 * exists. Play time and watched adverts go through the session reporter instead, which callers
 * reach by reference.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/backend/SessionData.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmIDFAController.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"
#include "platform/routines/Routine.h"

namespace ZephyrGM {

class ZepGmSessionReporting;

// Sends the player facts that arrive outside the handshake: purchase receipts, the push token,
// A/B test changes and the advertising id; owns the session reporter.
class ZepGmReporting {
public:
    static constexpr float RetryInterval = 10.0f;
    static constexpr const char* PaymentPath = "/payment";
    static constexpr const char* PushPath = "/updatePlayerPushAttributes";
    static constexpr const char* AbTestPath = "/updatePlayerAbTestAttributes";
    static constexpr const char* AdvertiserIdPath = "/updatePlayerAdvertiserId";
    static constexpr int RequestTimeout = 10;

    using PaymentCallback = std::function<void(bool success, const std::optional<ZepGm::Parameters>& answer)>;

    ZepGmReporting();
    // Has no body here because deleting through the unique_ptr needs the complete
    // ZepGmSessionReporting, and this header only forward-declares it.
    ~ZepGmReporting();
    ZepGmReporting(const ZepGmReporting&) = delete;
    ZepGmReporting& operator=(const ZepGmReporting&) = delete;

    // price is sent in the invariant decimal form ("0.99"); price and currency only when given.
    void Payment(bool isSubscription, const std::string& receipt, bool userInitiated, std::optional<double> price,
                 const std::string& currency, const PaymentCallback& callback);
    bool IsPaymentInProgress() const;

    // The OneSignal id is only logged.
    void UpdatePushToken(const std::string& pushToken, const std::string& oneSignalId);
    void UpdateAbTestAttributes(int abTestId, int abTestGroup, std::function<void(bool success)> callback);
    void UpdatePlayerAttribution() {}

    void SaveAdWatched(const ImpressionData& data);
    void SaveAdWatched(AdFormat format);

    // The pointer is not checked, so _sessionReporting must hold an object, and the reference must
    // not be kept beyond the life of this one.
    ZepGmSessionReporting& SessionReporting() { return *_sessionReporting; }

    ZephyrLog::ZepLog Log;

private:
    // Starts routine under its generated key plus a call number; returns the key.
    std::string StartInstance(platform::Routine routine);
    void OnAdvertisingIdReceived();
    void OnAuthorizationStatusChanged(IDFAAuthorizationStatus status);
    void ReportAdvertisingId(bool force);
    // The texts and the callback are taken by value so that the routine's own frame keeps them; a
    // reference parameter could dangle once the routine has yielded and the caller has returned.
    platform::Routine PaymentRoutine(bool isSubscription, std::string receipt, bool userInitiated,
                                     std::optional<double> price, std::string currency, PaymentCallback callback,
                                     std::weak_ptr<int> alive);
    platform::Routine UpdatePushTokenRoutine(std::string pushToken, std::string oneSignalId, std::weak_ptr<int> alive);
    platform::Routine UpdateAbTestAttributesCoroutine(int abTestId, int abTestGroup, std::function<void(bool)> callback,
                                                      ZephyrLog::ZepLog log);
    platform::Routine ReportAdvertisingIdCoroutine(bool force, std::weak_ptr<int> alive);

    std::string _paymentKey;
    uint64_t _instances = 0;
    std::unique_ptr<ZepGmSessionReporting> _sessionReporting;
    // Members are destroyed in reverse order, so the connections below go before this token, and
    // the token goes before the session reporter.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    platform::ScopedConnection _advertisingIdConnection;
    platform::ScopedConnection _statusConnection;
    platform::ScopedConnection _gateConnection;
    platform::ScopedConnection _initializedConnection;
};

}  // namespace ZephyrGM
