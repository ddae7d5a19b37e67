/*
 * Answers requests below "/dashboard" by passing them through a fixed series of gates: the method,
 * the token in the address, then the token in a header or cookie. What gets through is routed by
 * the rest of its path to the page, the Chart.js text held in memory, a built-in asset or the JSON
 * API. The token and the Chart.js text are set at construction and not changed afterwards. The
 * caller is expected to pass Serve() only paths that IsDashboardPath() accepts, because the base
 * is cut off by length.
 */
#include "app/gmdevserver/server/Dashboard.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/gmdevserver/server/DashboardApi.h"
#include "app/gmdevserver/server/DashboardAssets.h"
#include "app/gmdevserver/server/Secrets.h"

namespace gmdev {

namespace {

// Only the server's own files: no inline script, nothing from elsewhere.
constexpr const char* PagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

constexpr const char* RefusedPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>401 Unauthorized</title></head>"
    "<body><h1>401 Unauthorized</h1><p>Open the dashboard through the address gm-dev-server printed "
    "when it started (<code>/dashboard?token=…</code>).</p></body></html>";

// Splits the header at semicolons and compares whole names. In "a=1; gmdev_dashboard=x" the second
// pair starts with a space, so start is 1 and equals is 16; the 15 characters between them match
// and "x" is returned. Pairs without "=" are skipped, and the first match wins.
std::optional<std::string> CookieValue(const std::string& header, const std::string& name) {
    std::istringstream cookies(header);
    for (std::string pair; std::getline(cookies, pair, ';');) {
        const size_t start = pair.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        const size_t equals = pair.find('=', start);
        if (equals != std::string::npos && pair.compare(start, equals - start, name) == 0) {
            return pair.substr(equals + 1);
        }
    }
    return std::nullopt;
}

// A file that cannot be opened gives an empty string, not an error; for Chart.js, Serve() then
// skips the "/chart.js" branch.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const char* ContentTypeOf(const std::string& name) {
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    return "text/html; charset=utf-8";
}

// Stored text comes from clients and may hold invalid UTF-8, on which a plain dump() throws; the
// replace handler writes U+FFFD instead.
std::string JsonText(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Dashboard::Dashboard(std::string token, DashboardApi& api, const std::filesystem::path& chartJs)
    : _token(std::move(token)), _api(api), _chartJs(ReadFile(chartJs)) {}

// The character after the base must be a slash or the end, so "/dashboard" and "/dashboard/x"
// match but "/dashboards" does not.
bool Dashboard::IsDashboardPath(const std::string& path) {
    const std::string base = BasePath;
    return path.compare(0, base.size(), base) == 0 && (path.size() == base.size() || path[base.size()] == '/');
}

std::string Dashboard::Address(const std::string& base) const { return base + BasePath + "?token=" + _token; }

bool Dashboard::IsAuthorized(const httplib::Request& request) const {
    const std::string bearer = "Bearer ";
    const std::string authorization = request.get_header_value("Authorization");
    // A bearer header decides alone: if its token is wrong, the cookie is not tried.
    if (authorization.compare(0, bearer.size(), bearer) == 0) {
        return SecretsEqual(authorization.substr(bearer.size()), _token);
    }
    // A request may carry several Cookie headers, and one with a stale value does not stop the
    // search in the next.
    for (size_t i = 0; i < request.get_header_value_count("Cookie"); ++i) {
        const auto value = CookieValue(request.get_header_value("Cookie", i), CookieName);
        if (value && SecretsEqual(*value, _token)) return true;
    }
    return false;
}

void Dashboard::Refuse(const httplib::Request& request, httplib::Response& response) const {
    response.status = 401;
    // API callers parse the body as JSON even on failure, while a person opening the page gets
    // readable HTML.
    if (request.path.starts_with(std::string(BasePath) + "/api/")) {
        response.set_content(R"({"error":"the dashboard token is missing or wrong"})", "application/json");
    } else {
        response.set_content(RefusedPage, "text/html; charset=utf-8");
    }
}

void Dashboard::Serve(const httplib::Request& request, httplib::Response& response) {
    // These headers are set before the first return, so refusals, errors and the redirect carry
    // them too.
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("X-Frame-Options", "DENY");
    // The method is checked before the token, so a POST gets 405 whether or not it is authorized.
    if (request.method != "GET" && request.method != "HEAD") {
        response.status = 405;
        response.set_content(R"({"error":"the dashboard is read with GET"})", "application/json");
        return;
    }
    const std::string base = BasePath;
    if (request.path == base && request.has_param("token")) {
        if (!SecretsEqual(request.get_param_value("token"), _token)) return Refuse(request, response);
        // The token leaves the address bar (and the history) for a cookie scripts cannot read.
        response.set_header("Set-Cookie", std::string(CookieName) + "=" + _token +
                                              "; Path=/dashboard; HttpOnly; Secure; SameSite=Strict");
        // A 303 makes the browser load "/dashboard" again with GET and without the query; that
        // second request is let in by the cookie.
        response.set_redirect(base, 303);
        return;
    }
    if (!IsAuthorized(request)) return Refuse(request, response);

    // For "/dashboard/api/totals" this leaves "/api/totals", and ServeApi() then receives
    // "totals".
    const std::string rest = request.path.substr(base.size());
    const std::string api = "/api/";
    if (rest.empty() || rest == "/") {
        response.set_header("Content-Security-Policy", PagePolicy);
        response.set_content(std::string(*DashboardAsset("dashboard.html")), ContentTypeOf(".html"));
    } else if (rest == "/chart.js" && !_chartJs.empty()) {
        response.set_content(_chartJs, ContentTypeOf(".js"));
    } else if (rest.compare(0, api.size(), api) == 0) {
        ServeApi(rest.substr(api.size()), response);
    } else if (const auto asset = DashboardAsset(rest.substr(1)); asset && rest != "/dashboard.html") {
        // "/dashboard.html" is kept out of this branch, so the page goes out only through the
        // first one, which adds the content policy.
        response.set_content(std::string(*asset), ContentTypeOf(rest));
    } else {
        response.status = 404;
        response.set_content(R"({"error":"no such dashboard resource"})", "application/json");
    }
}

void Dashboard::ServeApi(const std::string& resource, httplib::Response& response) {
    const std::optional<nlohmann::ordered_json> answer = _api.Get(resource);
    if (!answer) {
        response.status = 404;
        response.set_content(R"({"error":"no such dashboard resource"})", "application/json");
        return;
    }
    response.set_content(JsonText(*answer), "application/json");
}

}  // namespace gmdev
