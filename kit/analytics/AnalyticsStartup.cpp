/*
 * Creates a scene object, attaches the analytics controller and returns a reference to the
 * component, not an owning handle.
 */
#include "kit/analytics/AnalyticsStartup.h"

#include "kit/analytics/ZepAnalyticsController.h"

namespace ZephyrAnalytics {

ZepAnalyticsController& CreateAnalyticsController() {
    platform::GameObject& object = platform::GameObject::Create("ZepAnalyticsController");
    return object.AddComponent<ZepAnalyticsController>();
}

}  // namespace ZephyrAnalytics
