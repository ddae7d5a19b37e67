/*
 * Keys under which the analytics router stores and looks up its connectors.
 */
#pragma once

namespace ZephyrAnalytics {

enum class SupportedAnalyticsTools { GameAnalytics = 0, EngineAnalytics = 1 };

}  // namespace ZephyrAnalytics
