#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/gm-dev-server/server/GmDevServer.h"
#include "kit/backend/GmSettings.h"
#include "kit/backend/ZepGm.h"
#include "kit/runtime/ZepLog.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/net/WebClient.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Engine.h"
#include "testsupport/tempdir/TempDir.h"
#include "testsupport/tls/TestTls.h"

namespace backendtest {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// One gm-dev-server for the whole program (its certificate is the slow part of a start), with a
// request log; each test resets its faults and settings files.
class SharedDevServer {
public:
    static SharedDevServer& Get() {
        static SharedDevServer instance;
        return instance;
    }
    gmdev::GmDevServer& Server() { return *_server; }
    const fs::path& DataDir() const { return _dir; }
    fs::path RequestLog() const { return _dir / "requests.jsonl"; }
    fs::path GameSettingsFile() const { return _dir / "gameSettings.json"; }
    fs::path RemoteSettingsFile() const { return _dir / "settings.json"; }

    // Back to the server's own defaults.
    void Restore() {
        _server->SetFaults({});
        WriteFile(GameSettingsFile(), gmdev_defaults_game);
        WriteFile(RemoteSettingsFile(), gmdev_defaults_remote);
    }

    // The request-log lines of one path, oldest first.
    std::vector<nlohmann::json> Requests(const std::string& path) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(RequestLog());
        for (std::string line; std::getline(in, line);) {
            if (line.empty()) continue;
            auto parsed = nlohmann::json::parse(line, nullptr, false);
            if (!parsed.is_discarded() && parsed.value("path", "") == path) out.push_back(parsed);
        }
        return out;
    }

private:
    SharedDevServer() {
        gmdev::GmDevServerOptions options;
        options.port = 0;
        options.dataDir = _dir;
        options.verbose = false;
        options.requestLog = _dir / "requests.jsonl";
        _server = std::make_unique<gmdev::GmDevServer>(options);
        _server->Start();
        gmdev_defaults_game = std::ifstream(GameSettingsFile()) ? Slurp(GameSettingsFile()) : "{}";
        gmdev_defaults_remote = std::ifstream(RemoteSettingsFile()) ? Slurp(RemoteSettingsFile()) : "{}";
    }
    ~SharedDevServer() {
        _server->Stop();
    }
    static std::string Slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    testsupport::TempDir _tempDir{"gmdev"};
    fs::path _dir = _tempDir.Path();
    std::unique_ptr<gmdev::GmDevServer> _server;
    std::string gmdev_defaults_game;
    std::string gmdev_defaults_remote;
};

// An HTTPS server on loopback whose "/tracker/initialize" answers with a scripted body.
class ScriptedServer {
public:
    ScriptedServer() {
        _cert = (_dir / "cert.pem").string();
        const std::string key = (_dir / "key.pem").string();
        std::string error;
        _made = platform::testing::MakeSelfSignedCertificate(_cert, key, &error);
        if (!_made) return;
        _server = std::make_unique<httplib::SSLServer>(_cert.c_str(), key.c_str());
        // One request per connection, so stopping never waits for an idle keep-alive.
        _server->set_keep_alive_max_count(1);
        _server->Post("/tracker/initialize", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(_mutex);
            _lastBody = request.body;
            response.status = _status;
            response.set_content(_answer, "application/json");
        });
        // Progress is stored once per "requestId" (always when the field is missing), and the
        // answer waits ProgressDelay() after storing, like a backend slower than the client.
        _server->Post("/tracker/updatePlayerProgress", [this](const httplib::Request& request, httplib::Response& response) {
            int delayMs = 0;
            {
                std::lock_guard lock(_mutex);
                _bodies[request.path].push_back(request.body);
                if (_echo) {
                    EchoWithFailure(request, response);
                    return;
                }
                const std::string id = request.get_param_value("requestId");
                if (id.empty() || _progressIds.insert(id).second) {
                    auto records = nlohmann::json::parse(request.get_param_value("progress"), nullptr, false);
                    if (records.is_array())
                        for (auto& record : records) _progress.push_back(record);
                }
                delayMs = _progressDelayMs;
            }
            response.status = 200;
            response.set_content(R"({"ServerReturnCode":0})", "application/json");
            if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        });
        // Every other path answers what Route() gave it (404 until then).
        _server->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(_mutex);
            _bodies[request.path].push_back(request.body);
            auto found = _routes.find(request.path);
            if (found == _routes.end() && _echo) {
                EchoWithFailure(request, response);
                return;
            }
            response.status = found == _routes.end() ? 404 : found->second.first;
            response.set_content(found == _routes.end() ? std::string("{}") : found->second.second, "application/json");
        });
        _port = _server->bind_to_any_port("127.0.0.1");
        if (_port > 0) _thread = std::thread([this] { _server->listen_after_bind(); });
    }
    ~ScriptedServer() {
        if (_server) _server->stop();
        if (_thread.joinable()) _thread.join();
    }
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
    void EchoWithFailure(const httplib::Request& request, httplib::Response& response) {
        response.status = 500;
        response.set_content(request.body + " " + request.get_param_value("secretKey"), "text/plain");
    }

    testsupport::TempDir _tempDir{"scripted"};
    fs::path _dir = _tempDir.Path();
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

// A fresh engine, preferences store and backend state per test; the kit's loggers on and every
// log line captured. The network counts as reachable unless a test says otherwise.
class BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZephyrGM::ZepGm::ResetForNewRun();
        platform::Application::Reset();
        platform::Application::SetReachabilityOverride(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        ZephyrLog::ZepLog::IsDebugModeOn = true;
        platform::Prefs::Open((_dir / "prefs").string());
        _engine = std::make_unique<platform::Engine>();
        logs = std::make_unique<platform::LogCapture>();
    }
    void TearDown() override {
        _engine.reset();
        ZephyrGM::ZepGm::ResetForNewRun();
        platform::Application::Reset();
        platform::Prefs::Close();
        ZephyrLog::ZepLog::IsDebugModeOn = false;
        logs.reset();
    }

    // Points the client at the shared dev server (with its defaults restored).
    ZephyrGM::GmSettings UseDevServer() {
        SharedDevServer& shared = SharedDevServer::Get();
        shared.Restore();
        ZephyrGM::GmSettings settings;
        settings.TrackerUrl = shared.Server().BaseUrl();
        settings.CaBundle = shared.Server().CertificatePath().string();
        EXPECT_TRUE(ZephyrGM::ApplySettings(settings));
        return settings;
    }

    // A new run on the same device: new engine and backend state, same preferences.
    void Restart() {
        _engine.reset();
        ZephyrGM::ZepGm::ResetForNewRun();
        _engine = std::make_unique<platform::Engine>();
    }

    platform::Engine& engine() { return *_engine; }
    double Now() const { return platform::Time::unscaledTime(); }

    // Runs frames of dt until done() holds; sleeps a little while web requests are in flight so
    // the loopback server gets to answer (a poll loop, not a timing assertion).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 4000, float dt = 0.02f) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            _engine->RunFrame(dt);
            if (platform::WebClient::Default().PendingCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    void RunFrames(int count, float dt = 0.02f) {
        for (int i = 0; i < count; ++i) _engine->RunFrame(dt);
    }

    std::unique_ptr<platform::LogCapture> logs;
    testsupport::TempDir _tempDir{"backend"};
    fs::path _dir = _tempDir.Path();

private:
    std::unique_ptr<platform::Engine> _engine;
};

}  // namespace backendtest
