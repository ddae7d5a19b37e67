#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/navigation/CommonContentTypes.h"
#include "kit/navigation/ContentParams.h"
#include "kit/navigation/NavigationType.h"

namespace ZephyrNavigation {

// Parameters of a popup request. Two records are equal when they name the same content type.
class PopupParams : public ContentParams {
public:
    explicit PopupParams(std::string contentType,
                         ZephyrNavigation::NavigationType navigationType = NavigationType::Queue,
                         bool forceShow = false)
        : ContentParams(std::move(contentType)), NavigationType(navigationType), ForceShow(forceShow) {}

    ZephyrNavigation::NavigationType NavigationType;
    // Opens although its type is blacklisted on the current panel.
    bool ForceShow;
    // Draw order given by the manager when the popup opens (parent order + 5).
    int SortingOrder = 0;

    bool Equals(const PopupParams* other) const {
        return other && (other == this || other->ContentType() == ContentType());
    }
    size_t Hash() const { return std::hash<std::string>()(ContentType()); }
};

inline bool operator==(const PopupParams& a, const PopupParams& b) { return a.Equals(&b); }

// Parameters of a popup whose content is prepared before it shows.
class AsyncPopupParams : public PopupParams {
public:
    explicit AsyncPopupParams(std::string contentType, int waitTimeInSeconds = -1, bool showLoadingOverlay = true,
                              std::optional<std::string> loadingOverlayContentType = std::nullopt,
                              ZephyrNavigation::NavigationType navigationType = NavigationType::Queue,
                              bool forceShow = false)
        : PopupParams(std::move(contentType), navigationType, forceShow),
          WaitTimeInSeconds(waitTimeInSeconds),
          ShowLoadingOverlay(showLoadingOverlay),
          LoadingOverlayContentType(loadingOverlayContentType && !loadingOverlayContentType->empty()
                                        ? *loadingOverlayContentType
                                        : std::string(CommonContentTypes::LoadingOverlay)) {}

    // Copies the type, ForceShow and NavigationType of a plain request; callbacks stay behind.
    explicit AsyncPopupParams(const PopupParams& popupParams, int waitTimeInSeconds = -1)
        : AsyncPopupParams(popupParams.ContentType(), waitTimeInSeconds, true, std::nullopt, popupParams.NavigationType,
                           popupParams.ForceShow) {}

    // Seconds the content may take to prepare; -1 for no limit.
    int WaitTimeInSeconds;
    bool ShowLoadingOverlay;
    std::string LoadingOverlayContentType;
};

}  // namespace ZephyrNavigation

template <>
struct std::hash<ZephyrNavigation::PopupParams> {
    size_t operator()(const ZephyrNavigation::PopupParams& p) const { return p.Hash(); }
};
