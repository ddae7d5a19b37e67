#pragma once

#include <string>

#include "platform/analyticssdk/AnalyticsOutbox.h"

namespace platform {

// The engine's own analytics service: custom events by name with a parameter dictionary,
// written to the engine outbox at once.
class EngineAnalyticsSdk {
public:
    static constexpr const char* DisplayName = "Inkstride Analytics";

    // False (with an error line) when the event could not be written.
    static bool CustomEvent(const std::string& eventName, const AnalyticsParameters& parameters);
};

}  // namespace platform
