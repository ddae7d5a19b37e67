#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/gmdevserver/server/GmDevServer.h"
#include "kit/backend/GmSettings.h"
#include "kit/backend/ZepGm.h"
#include "kit/runtime/ZepLog.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/net/WebClient.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Engine.h"
#include "testsupport/tempdir/TempDir.h"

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
    ~SharedDevServer() { _server->Stop(); }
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

// A fresh engine, preferences store and backend state per test; the kit's loggers on and every
// log line captured. The network counts as reachable unless a test says otherwise.
class BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application::SetReachabilityOverride(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        ZephyrLog::ZepLog::IsDebugModeOn = true;
        platform::Prefs::Open((_dir / "prefs").string());
        _engine = std::make_unique<platform::Engine>();
        logs = std::make_unique<platform::LogCapture>();
    }
    void TearDown() override {
        _engine.reset();
        platform::Prefs::Close();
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
            if (platform::WebClient::Default().PendingCount() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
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
