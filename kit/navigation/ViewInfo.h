#pragma once

#include <any>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kit/navigation/PopupParams.h"

namespace ZephyrNavigation {

// One entry of the popup wait list.
struct ViewInfo {
    std::shared_ptr<PopupParams> Params;
    bool Restore = false;
    std::any RestoreArgs;

    static ViewInfo CreateOpenInfo(std::shared_ptr<PopupParams> parameters) {
        return {std::move(parameters), false, {}};
    }
    // The parameters of the last open of the popup registered for contentType (none if it never
    // opened), marked for restore. Defined with the popup manager, which knows the views.
    static ViewInfo CreateRestoreInfo(const std::string& contentType, std::any restoreArgs);

    // Entries are equal when their parameters are (same content type).
    bool operator==(const ViewInfo& other) const { return Params ? Params->Equals(other.Params.get()) : !other.Params; }
};

// A list of content types, as scene data holds it.
struct ListContainer {
    ListContainer() = default;
    ListContainer(std::initializer_list<std::string> items) : List(items) {}
    template <typename... S>
    requires(sizeof...(S) > 0 && (std::is_convertible_v<S, std::string> && ...)) explicit ListContainer(S&&... items)
        : List{std::string(std::forward<S>(items))...} {}

    bool Contains(const std::string& item) const {
        for (const auto& s : List)
            if (s == item) return true;
        return false;
    }

    std::vector<std::string> List;
};

}  // namespace ZephyrNavigation
