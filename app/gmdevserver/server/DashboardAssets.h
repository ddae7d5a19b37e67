#pragma once

#include <optional>
#include <string_view>

namespace gmdev {

// The dashboard's page, script and style ("dashboard.html", "dashboard.js", "dashboard.css"),
// built into the program from app/gmdevserver/dashboard.
std::optional<std::string_view> DashboardAsset(std::string_view name);

}  // namespace gmdev
