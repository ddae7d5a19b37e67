#pragma once

#include "platform/scene/GameObject.h"

namespace ZephyrAnalytics {

class ZepAnalyticsController;

// Creates the scene object "ZepAnalyticsController" holding the router (it survives scene
// loads). Needs the preferences store open; create it after the backend controller.
ZepAnalyticsController& CreateAnalyticsController();

}  // namespace ZephyrAnalytics
