/*
 * Runs a small HTTPS backend on loopback in its own thread, with answers chosen by the test. The
 * constructor makes a certificate, registers the handlers, binds a free port and starts listening;
 * the destructor undoes this. Handlers run on server threads while the test calls the accessors,
 * so both sides reach the scripted and recorded data under _mutex.
 */
#include "tests/kit/backend/ScriptedServer.h"

#include <httplib.h>

#include <chrono>

#include "testsupport/tls/TestTls.h"

namespace backendtest {

ScriptedServer::ScriptedServer() {
    _cert = (_dir / "cert.pem").string();
    const std::string key = (_dir / "key.pem").string();
    std::string error;
    _made = platform::testing::MakeSelfSignedCertificate(_cert, key, &error);
    // Without a certificate there is no server and _port stays -1, so Running() reports false.
    if (!_made) return;
    _server = std::make_unique<httplib::SSLServer>(_cert.c_str(), key.c_str());
    // One request per connection, so stopping never waits for an idle keep-alive.
    _server->set_keep_alive_max_count(1);
    // httplib tries handlers in the order they were registered, so both fixed paths must come
    // before the ".*" one.
    _server->Post("/tracker/initialize", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(_mutex);
        _lastBody = request.body;
        response.status = _status;
        response.set_content(_answer, "application/json");
    });
    // Progress is stored once per "requestId" (always when the field is missing), and the
    // answer waits ProgressDelay() after storing, like a backend slower than the client.
    _server->Post("/tracker/updatePlayerProgress",
                  [this](const httplib::Request& request, httplib::Response& response) {
                      // Copied under the lock and slept on after its release, so a slow answer
                      // does not block other handlers or the test's accessors.
                      int delayMs = 0;
                      {
                          std::lock_guard lock(_mutex);
                          _bodies[request.path].push_back(request.body);
                          if (_echo) {
                              EchoWithFailure(request, response);
                              return;
                          }
                          const std::string id = request.get_param_value("requestId");
                          // A repeated id is answered with success but not stored: two records
                          // sent twice under one id leave two, not four.
                          if (id.empty() || _progressIds.insert(id).second) {
                              // The false turns off exceptions; unreadable text becomes a value
                              // that is no array and is skipped.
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
        // A routed path keeps its own answer even while echoing is on.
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

ScriptedServer::~ScriptedServer() {
    // Stopping must come first, because the thread ends only when listening does and join would
    // otherwise wait forever.
    if (_server) _server->stop();
    if (_thread.joinable()) _thread.join();
}

void ScriptedServer::EchoWithFailure(const httplib::Request& request, httplib::Response& response) {
    response.status = 500;
    // The body holds the form-encoded key and the parameter the decoded one, so "a/b" appears both
    // as "a%2Fb" and as "a/b".
    response.set_content(request.body + " " + request.get_param_value("secretKey"), "text/plain");
}

}  // namespace backendtest
