#include "kit/backend/BackendRequest.h"

#include <cmath>

#include "kit/backend/ValueText.h"
#include "kit/backend/ZepGm.h"
#include "kit/runtime/Json.h"
#include "platform/app/WebClientPump.h"
#include "platform/net/WebClient.h"

namespace ZephyrGM {

std::shared_ptr<platform::WebRequest> PostToBackend(const std::string& path, const platform::WebForm& form,
                                                    int timeoutSeconds) {
    platform::WebClientPump::Ensure();
    return platform::WebClient::Default().Post(ZepGm::ZepGmTrackerUrl() + path, form, timeoutSeconds);
}

bool IsAcceptedAnswer(const platform::WebRequestResult& result) {
    if (result.status != 200) return false;
    const ZephyrUtils::JsonValue answer = ZephyrUtils::Json::Deserialize(std::string_view(result.body));
    if (!answer.IsObject()) return false;
    const ZephyrUtils::JsonValue* code = answer.Find("ServerReturnCode");
    return !code || ValueText::ParseInt32(ValueText::Of(*code)) != std::optional<int32_t>(-1);
}

int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace ZephyrGM
