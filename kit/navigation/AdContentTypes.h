/*
 * Names the content type under which the ads-not-ready overlay is registered.
 */
#pragma once

namespace ZephyrNavigation {

struct AdContentTypes {
    static constexpr const char* AdsNotReadyOverlay = "AdsNotReadyOverlay";
};

}  // namespace ZephyrNavigation
