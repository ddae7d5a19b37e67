/*
 * Sends forms to the backend, judges the answers and words the failures. Posts share one transport
 * callback, which compares a failure with the last one noted and logs when the state changes, so
 * an outage does not fill the log. Whether the transfer worked and whether the backend accepted
 * the request are separate questions: the callback looks at the transport error, IsAcceptedAnswer
 * at the status and body.
 */
#include "kit/backend/BackendRequest.h"

#include <cctype>
#include <cmath>

#include "kit/backend/SecretRedaction.h"
#include "kit/backend/ValueText.h"
#include "kit/backend/ZepGm.h"
#include "kit/runtime/Json.h"
#include "platform/app/WebClientPump.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/net/WebClient.h"

namespace ZephyrGM {

namespace {

std::string& LastTransportReason() {
    static std::string reason;
    static platform::ResetEntry reset([] { reason.clear(); });
    return reason;
}

// The reason without its figures: "timed out after 1001 milliseconds" and "... 1002 ..." are one.
std::string ReasonOf(const std::string& error) {
    std::string reason;
    // The cast is needed because isdigit is undefined for negative char values, which bytes
    // outside ASCII can have.
    for (char c : error)
        if (!std::isdigit(static_cast<unsigned char>(c))) reason += c;
    return reason;
}

// An empty error means the backend was reached, whatever the HTTP status. Two timeouts that differ
// in their milliseconds give one warning, and the next success gives one "reached again" line.
void NoteTransport(const platform::WebRequestResult& result) {
    std::string& last = LastTransportReason();
    if (result.error.empty()) {
        if (!last.empty()) platform::Log::Info("GM backend reached again");
        last.clear();
        return;
    }
    const std::string reason = ReasonOf(result.error);
    if (reason == last) return;
    last = reason;
    platform::Log::Warning("GM backend not reached: " + RedactSecrets(result.error));
}

}  // namespace

std::shared_ptr<platform::WebRequest> PostToBackend(const std::string& path, const platform::WebForm& form,
                                                    int timeoutSeconds) {
    platform::WebClientPump::Ensure();
    return platform::WebClient::Default().Post(ZepGm::ZepGmTrackerUrl() + path, form, timeoutSeconds, &NoteTransport);
}

void ResetTransportNotes() { LastTransportReason().clear(); }

bool IsAcceptedAnswer(const platform::WebRequestResult& result) {
    if (result.status != 200) return false;
    const ZephyrUtils::JsonValue answer = ZephyrUtils::Json::Deserialize(std::string_view(result.body));
    if (!answer.IsObject()) return false;
    const ZephyrUtils::JsonValue* code = answer.Find("ServerReturnCode");
    // An object without the code is accepted, as is one with code 0; a code of -1 is refused.
    return !code || ValueText::ParseInt32(ValueText::Of(*code)) != std::optional<int32_t>(-1);
}

std::string RequestFailure(std::string_view what, const platform::WebRequestResult& result) {
    // Redaction runs over the finished text, so it also covers a key echoed in the transport error
    // or the body.
    return RedactSecrets(std::string(what) + "\nresponseCode: " + std::to_string(result.status) +
                         "\nerror: " + result.error + "\ntext: " + result.body);
}

// The halves rule rests on the default floating-point rounding mode. The value must fit an int,
// since the cast is undefined beyond that range.
int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace ZephyrGM
