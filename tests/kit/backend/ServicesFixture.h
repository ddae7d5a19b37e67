#pragma once

#include <unistd.h>

#include <optional>
#include <string>

#include "kit/backend/BackendServices.h"
#include "kit/backend/BackendStartup.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/backend/ZepGmIDFAController.h"
#include "platform/screen/Screen.h"
#include "tests/kit/backend/BackendFixture.h"
#include "tests/kit/backend/ScriptedServer.h"

namespace backendtest {

// The backend controller with its services against a real server on loopback.
class ServicesTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // Each test is a device of its own, so the shared server keeps their players apart.
        static int device = 0;
        platform::Prefs::SetString("gmDeviceId",
                                   "services-" + std::to_string(::getpid()) + "-" + std::to_string(++device));
    }

    // Creates the controller and runs until the handshake succeeded and the gate opened.
    void StartRun() {
        ZephyrGM::CreateBackendController();
        ASSERT_TRUE(RunUntil(
            [] { return ZephyrGM::ZepGm::IsInitialized() && ZephyrGM::ZepGmControllerBase::IsInitialized(); }));
    }
    void StartWithDevServer() {
        UseDevServer();
        StartRun();
    }
    void UseScripted(ScriptedServer& server, const std::string& initializeAnswer) {
        ASSERT_TRUE(server.Running());
        server.Answer(200, initializeAnswer);
        ZephyrGM::GmSettings settings;
        settings.TrackerUrl = server.BaseUrl();
        settings.CaBundle = server.CertificatePath();
        ASSERT_TRUE(ZephyrGM::ApplySettings(settings));
    }

    // Runs frames of dt until `seconds` of real time have passed since the call.
    void RunSeconds(double seconds, float dt = 0.02f) {
        const double end = Now() + seconds;
        RunUntil([&] { return Now() >= end - 1e-6; }, 1000000, dt);
    }

    // This test's player as the dev server reports it.
    nlohmann::ordered_json ServerPlayer() {
        auto report = SharedDevServer::Get().Server().Report();
        for (auto& player : report["players"])
            if (player["playerId"] == ZephyrGM::ZepGm::PlayerId) return player;
        return {};
    }

    // The value of a form field of a logged request (none when absent).
    static std::optional<std::string> Field(const nlohmann::json& request, const std::string& name) {
        for (auto& field : request["fields"])
            if (field[0] == name) return field[1].get<std::string>();
        return std::nullopt;
    }
    static std::vector<std::string> FieldNames(const nlohmann::json& request) {
        std::vector<std::string> names;
        for (auto& field : request["fields"]) names.push_back(field[0].get<std::string>());
        return names;
    }
    // Requests of this player (by "playerId") to a path.
    std::vector<nlohmann::json> PlayerRequests(const std::string& path) {
        std::vector<nlohmann::json> out;
        for (auto& request : SharedDevServer::Get().Requests("/tracker" + path))
            if (Field(request, "playerId") == std::to_string(ZephyrGM::ZepGm::PlayerId)) out.push_back(request);
        return out;
    }
    void Faults(std::vector<std::string> paths, int failStatus, bool malformed = false) {
        gmdev::FaultOptions faults;
        faults.failStatus = failStatus;
        faults.malformed = malformed;
        faults.paths = std::move(paths);
        SharedDevServer::Get().Server().SetFaults(faults);
    }
    void Healthy() { SharedDevServer::Get().Server().SetFaults({}); }

    // Finished progress the device holds for the backend, record by record, as stored: the batch
    // being sent, then the backlog.
    static std::vector<nlohmann::json> HeldProgress() {
        using platform::Prefs;
        std::vector<nlohmann::json> out;
        if (Prefs::HasKey("gmPlayerProgressBatch")) {
            const auto batch = nlohmann::json::parse(Prefs::GetString("gmPlayerProgressBatch"));
            for (auto& record : batch["records"]) out.push_back(record);
        }
        for (int slot = Prefs::GetInt("gmPlayerProgressFirst"); slot < Prefs::GetInt("gmPlayerProgressNext"); ++slot)
            if (Prefs::HasKey("gmPlayerProgress." + std::to_string(slot)))
                out.push_back(nlohmann::json::parse(Prefs::GetString("gmPlayerProgress." + std::to_string(slot))));
        return out;
    }
    static int HeldProgressAttempts() {
        int count = 0;
        for (auto& record : HeldProgress()) count += record["stepCount"].get<int>();
        return count;
    }
};

}  // namespace backendtest
