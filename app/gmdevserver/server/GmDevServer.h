#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/gmdevserver/server/ConnectionLimits.h"

namespace gmdev {

// Injected faults; an empty path list means every path.
struct FaultOptions {
    int failStatus = 0;      // answer with this HTTP status (and "ServerReturnCode" -1); 0 = off
    int delayMs = 0;         // answer this much later (the request is still handled first)
    bool malformed = false;  // answer 200 with a body that is not JSON
    bool reject = false;     // answer 200 with "ServerReturnCode" 1
    // Paths under the base, "/initialize" or "/tracker/initialize".
    std::vector<std::string> paths;

    bool AppliesTo(const std::string& path) const;
};

// Throws std::invalid_argument for a status outside 100-599, a negative delay or an unknown path.
void ValidateFaults(const FaultOptions& faults);

struct GmDevServerOptions {
    // The game's built-in development identity; the client's defaults must match.
    static constexpr int32_t DefaultGameId = 1001;
    static constexpr const char* DefaultSecretKey = "inkstride-dev-secret";

    std::string host = "127.0.0.1";
    int port = 8443;  // 0 picks a free port (see GmDevServer::Port)
    std::filesystem::path dataDir = "gm-dev-data";
    int32_t gameId = DefaultGameId;
    std::string secretKey = DefaultSecretKey;
    std::filesystem::path requestLog;  // empty: no request log
    FaultOptions faults;
    // "qualitySetting" of the handshake answer; 0 leaves the key out.
    int qualitySetting = 10;
    // The A/B test new players are put in (group = player id % 2); 0 leaves the keys out.
    int32_t abTestId = 1;
    // One line per request on stderr.
    bool verbose = true;
    // The dashboard's access token; empty: a random one for each start.
    std::string dashboardToken;
    // Served as /dashboard/chart.js (Debian's libjs-chart.js).
    std::filesystem::path chartJs = "/usr/share/javascript/chart.js/chart.min.js";
    ConnectionLimits limits;
};

// The paths served under the base "/tracker".
const std::vector<std::string>& GmPaths();
constexpr const char* GmBasePath = "/tracker";

// The local HTTPS stand-in for the GM backend. Start() binds and serves on worker threads;
// Stop() (or the destructor) shuts it down.
class GmDevServer {
public:
    explicit GmDevServer(GmDevServerOptions options);
    ~GmDevServer();
    GmDevServer(const GmDevServer&) = delete;
    GmDevServer& operator=(const GmDevServer&) = delete;

    // Creates the data folder, certificate, settings files and store as needed, then listens.
    // Throws std::runtime_error (with the reason) when it cannot.
    void Start();
    void Stop();
    bool IsRunning() const;

    // The bound port (the chosen one when the options asked for 0).
    int Port() const;
    // "https://127.0.0.1:<port>/tracker"
    std::string BaseUrl() const;
    // "https://127.0.0.1:<port>/dashboard?token=<token>", the address that opens the dashboard.
    std::string DashboardUrl() const;
    // Absolute path of cert.pem, the CA bundle a client needs to trust this server.
    std::filesystem::path CertificatePath() const;

    // Replaces the fault switches while running (validated like ValidateFaults).
    void SetFaults(FaultOptions faults);

    // What the store holds (the --report JSON).
    nlohmann::ordered_json Report();

    // The report of a data folder without starting a server.
    static nlohmann::ordered_json ReportOf(const std::filesystem::path& dataDir);

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace gmdev
