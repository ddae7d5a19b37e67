#pragma once

#include <filesystem>
#include <string>

#include <httplib.h>

namespace gmdev {

class DashboardApi;

// The live dashboard under "/dashboard": the page, its script and style, Chart.js and the JSON
// API the page reads. Every path needs the start-up token, handed over once in the address
// ("/dashboard?token=…") and kept in a cookie, or sent by scripts as "Authorization: Bearer …".
class Dashboard {
public:
    static constexpr const char* BasePath = "/dashboard";
    static constexpr const char* CookieName = "gmdev_dashboard";

    // chartJs is the Chart.js file served as "/dashboard/chart.js".
    Dashboard(std::string token, DashboardApi& api, const std::filesystem::path& chartJs);

    static bool IsDashboardPath(const std::string& path);
    // The address that opens the dashboard, for base "https://host:port".
    std::string Address(const std::string& base) const;

    void Serve(const httplib::Request& request, httplib::Response& response);

private:
    bool IsAuthorized(const httplib::Request& request) const;
    void Refuse(const httplib::Request& request, httplib::Response& response) const;
    void ServeApi(const std::string& resource, httplib::Response& response);

    std::string _token;
    DashboardApi& _api;
    std::string _chartJs;
};

}  // namespace gmdev
