/*
 * Starts a real dev server for each test and talks to it over HTTPS with libcurl. SetUp fills the
 * options, lets Configure change them and then calls StartServer. Tests build forms with Base,
 * Handshake and PlayerBase and post them with Send, which returns a Reply. The folder and the
 * options outlive the server object, so a test can call StartServer again to see what survives a
 * restart.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/gmdevserver/server/GmDevServer.h"
#include "testsupport/tempdir/TempDir.h"

namespace gmdev::testing {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Fields = std::vector<std::pair<std::string, std::string>>;

// When no HTTP answer came, status is 0 and error tells why. A refusal such as 401 is still a
// completed transfer and leaves error at CURLE_OK.
struct Reply {
    long status = 0;
    std::string body;
    CURLcode error = CURLE_OK;

    Json Parsed() const { return Json::parse(body); }
};

// libcurl may deliver one body in several calls, so the data is appended. Returning a number other
// than the size received would abort the transfer.
inline size_t CollectReply(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Values are escaped but names go in as written, so a name must not hold reserved characters.
// Order and repeated names are kept, which the tests on field order and doubled fields rely on.
inline std::string FormBody(CURL* curl, const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        char* escaped = curl_easy_escape(curl, value.c_str(), static_cast<int>(value.size()));
        body += (body.empty() ? "" : "&") + name + "=" + escaped;
        curl_free(escaped);
    }
    return body;
}

// A plain HTTPS form POST that trusts only the server's own certificate.
inline Reply Post(const std::string& url, const fs::path& caFile, const Fields& fields, long timeoutMs = 5000) {
    CURL* curl = curl_easy_init();
    const std::string body = FormBody(curl, fields);
    Reply reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    // Setting this makes the request a POST. libcurl keeps just the pointer, so body must live
    // until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    reply.error = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

// A gm-dev-server in a scratch folder, on a free port, with a request log.
class GmDevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A static local runs the global setup once per process, however many tests use the
        // fixture.
        static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        ASSERT_TRUE(curlReady);
        // Port 0 asks the system for a free port, so the real number is known once the server has
        // started.
        _options.port = 0;
        _options.dataDir = _dir / "data";
        _options.requestLog = _dir / "requests.jsonl";
        _options.verbose = false;
        Configure(_options);
        StartServer();
    }

    void TearDown() override { _server.reset(); }

    // Lets a fixture change the options before the first start.
    virtual void Configure(GmDevServerOptions&) {}

    void StartServer() {
        // The old server goes first; assigning directly would build the new one while the old one
        // still used the same folder.
        _server.reset();
        _server = std::make_unique<GmDevServer>(_options);
        _server->Start();
    }

    // The order matters to tests that change a field by index: secretKey is 1 and gameId is 2.
    static Fields Base(std::string secret = GmDevServerOptions::DefaultSecretKey,
                       std::string gameId = std::to_string(GmDevServerOptions::DefaultGameId)) {
        return {{"clientApiVersion", "1.2"}, {"secretKey", std::move(secret)}, {"gameId", std::move(gameId)}};
    }

    static Fields With(Fields fields, const Fields& more) {
        fields.insert(fields.end(), more.begin(), more.end());
        return fields;
    }

    static Fields Handshake(const std::string& deviceId) {
        return With(Base(), {{"platform", "2"},
                             {"environment", "3"},
                             {"deviceId", deviceId},
                             {"userAge", "0"},
                             {"lang", "English"},
                             {"deviceModel", "Desktop"},
                             {"deviceOs", "Linux"},
                             {"clientVersion", "1.3"},
                             {"refSource", "NotIntegrated"},
                             {"adjustId", "NotIntegrated"}});
    }

    // BaseUrl brings the /tracker prefix, so "/initialize" arrives as "/tracker/initialize".
    Reply Send(const std::string& path, const Fields& fields, long timeoutMs = 5000) {
        return Post(_server->BaseUrl() + path, _server->CertificatePath(), fields, timeoutMs);
    }

    // Sends a full handshake on each call, which creates an unknown player and adds to the count
    // of handshakes.
    int64_t PlayerIdOf(const std::string& deviceId) {
        const Reply reply = Send("/initialize", Handshake(deviceId));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.Parsed().at("playerId").get<int64_t>();
    }

    Fields PlayerBase(int64_t playerId) { return With(Base(), {{"playerId", std::to_string(playerId)}}); }

    std::vector<Json> RequestLogLines() {
        std::ifstream in(_options.requestLog);
        std::vector<Json> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
        return lines;
    }

    testsupport::TempDir _tempDir{"gmdevserver"};
    // Declaration order matters: _dir reads _tempDir, and _server, declared last, is destroyed
    // before the folder it works in.
    fs::path _dir = _tempDir.Path();
    GmDevServerOptions _options;
    std::unique_ptr<GmDevServer> _server;
};

}  // namespace gmdev::testing
