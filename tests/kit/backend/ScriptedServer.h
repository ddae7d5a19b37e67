#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "testsupport/tempdir/TempDir.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace backendtest {

// An HTTPS server on loopback whose "/tracker/initialize" answers with a scripted body.
class ScriptedServer {
public:
    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    bool Running() const { return _made && _port > 0; }
    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(_port) + "/tracker"; }
    const std::string& CertificatePath() const { return _cert; }
    void Answer(int status, std::string body) {
        std::lock_guard lock(_mutex);
        _status = status;
        _answer = std::move(body);
    }
    std::string LastBody() {
        std::lock_guard lock(_mutex);
        return _lastBody;
    }
    // The answer of a path under the base ("/payment").
    void Route(const std::string& path, int status, std::string body) {
        std::lock_guard lock(_mutex);
        _routes["/tracker" + path] = {status, std::move(body)};
    }
    std::vector<std::string> Bodies(const std::string& path) {
        std::lock_guard lock(_mutex);
        return _bodies["/tracker" + path];
    }
    // Every path but "/initialize" and the routed ones answers 500 with the request's body and
    // its "secretKey" in plain text, like a backend whose error page shows what it was sent.
    void EchoFailures(bool on) {
        std::lock_guard lock(_mutex);
        _echo = on;
    }
    void ProgressDelay(int milliseconds) {
        std::lock_guard lock(_mutex);
        _progressDelayMs = milliseconds;
    }
    std::vector<nlohmann::json> StoredProgress() {
        std::lock_guard lock(_mutex);
        return _progress;
    }

private:
    void EchoWithFailure(const httplib::Request& request, httplib::Response& response);

    testsupport::TempDir _tempDir{"scripted"};
    std::filesystem::path _dir = _tempDir.Path();
    std::string _cert;
    bool _made = false;
    std::unique_ptr<httplib::SSLServer> _server;
    int _port = -1;
    std::thread _thread;
    std::mutex _mutex;
    int _status = 200;
    std::string _answer = "{}";
    std::string _lastBody;
    std::map<std::string, std::pair<int, std::string>> _routes;
    std::map<std::string, std::vector<std::string>> _bodies;
    std::set<std::string> _progressIds;
    std::vector<nlohmann::json> _progress;
    int _progressDelayMs = 0;
    bool _echo = false;
};

}  // namespace backendtest
