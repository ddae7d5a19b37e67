#pragma once

#include <optional>
#include <string>

#include "kit/runtime/JsonValue.h"
#include "platform/analyticssdk/AnalyticsOutbox.h"

namespace ZephyrAnalytics {

// The parameter dictionary of an event: text keys in insertion order, values of any JSON kind
// (a null value stands for an absent one). "No dictionary" is an empty optional.
using AnalyticsParameters = ZephyrUtils::JsonObject;
using OptionalParameters = std::optional<AnalyticsParameters>;

// The value as the services' text: True/False, whole numbers in decimal, reals in their
// shortest exact form, texts as they are, nothing for an absent value.
std::string ValueText(const ZephyrUtils::JsonValue& value);

// The dictionary in the SDK layer's own form.
platform::AnalyticsParameters ToSdkParameters(const AnalyticsParameters& parameters);

}  // namespace ZephyrAnalytics
